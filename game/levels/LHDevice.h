// LHDevice: one entry of a level's device table ("size", "suffix", "ratio").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

class LHDictionary;

class LHDevice {
public:
    LHDevice() = default;
    explicit LHDevice(LHDictionary* dict);
    virtual ~LHDevice() = default;

    const eng::Size& getSize() const { return size_; }
    float getRatio() const { return ratio_; }
    const std::string& getSuffix() const { return suffix_; }
    void setRatio(float r) { ratio_ = r; }
    void setSuffix(const std::string& s) { suffix_ = s; }

    // The first device of exactly that size, else the first device; null for none.
    static LHDevice* deviceFromArrayWithSize(const std::vector<std::unique_ptr<LHDevice>>& devices,
                                             const eng::Size& size);
    // deviceFromArrayWithSize(devices, 750 × 1334): the screen's real size plays no part.
    static LHDevice* currentDeviceFromArray(const std::vector<std::unique_ptr<LHDevice>>& devices);
    // The text under the key "<width>x<height>" (integer parts), or "".
    static std::string devicePosition(LHDictionary* dict, const eng::Size& size);

private:
    eng::Size size_;
    float ratio_ = 0.0f;
    std::string suffix_;
};
