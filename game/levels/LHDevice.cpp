/*
 * Reads device entries and looks things up by screen size: a device by exact match, or a position
 * text by a key built from the size.
 */
#include "game/levels/LHDevice.h"

#include <cmath>
#include <cstdio>

#include "game/levels/LHDictionary.h"

LHDevice::LHDevice(LHDictionary* dict) {
    // A null dictionary leaves the ratio at 0 and the suffix empty.
    if (!dict) return;
    size_ = dict->sizeForKey("size");
    suffix_ = dict->stringForKey("suffix");
    ratio_ = dict->floatForKey("ratio");
}

LHDevice* LHDevice::deviceFromArrayWithSize(const std::vector<std::unique_ptr<LHDevice>>& devices,
                                            const eng::Size& size) {
    for (const auto& d : devices) {
        if (d->getSize() == size) return d.get();
    }
    return devices.empty() ? nullptr : devices.front().get();
}

LHDevice* LHDevice::currentDeviceFromArray(const std::vector<std::unique_ptr<LHDevice>>& devices) {
    return deviceFromArrayWithSize(devices, eng::Size(750, 1334));
}

std::string LHDevice::devicePosition(LHDictionary* dict, const eng::Size& size) {
    if (!dict) return std::string();
    // Integer parts of sizes that fit an int (the key is fixed in practice).
    auto part = [](float v) { return std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<long>(v) : 0L; };
    // Room to spare: each part has at most ten digits and a sign. A size of 750 × 1334.5 gives
    // "750x1334", as the cast drops the fraction.
    char key[64];
    std::snprintf(key, sizeof key, "%ldx%ld", part(size.width), part(size.height));
    return dict->stringForKey(key);
}
