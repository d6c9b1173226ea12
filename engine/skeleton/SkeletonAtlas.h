// SkeletonAtlas: the named regions of one PNG page, read from the skeleton's text atlas
// (format in content/FORMATS.md, "Skeleton"). Regions keep pixel rectangles and the texture
// coordinates of their four displayed corners (rotated regions included).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Texture2D;

class SkeletonAtlas : public Ref {
public:
    static constexpr size_t kMaxRegions = 4096;

    struct Region {
        std::string name;
        int x = 0, y = 0;          // top-left texel, y down
        int width = 0, height = 0;  // as displayed, pixels
        bool rotated = false;       // stored turned 90° clockwise
        // Texture coordinates of the displayed corners: bottom-left, bottom-right, top-left,
        // top-right (the renderer's quad order).
        float u[4] = {0, 0, 0, 0};
        float v[4] = {0, 0, 0, 0};
    };

    // Reads the atlas and loads its page through the texture cache. Null, with error set
    // to a one-line reason, when the text or the page is unusable.
    static SkeletonAtlas* createFromFile(const std::string& atlasFile, std::string* error);
    // The same from text already read; the page is found relative to folder ("" or ending
    // in "/"). When page is given it is used instead of loading the named file (tests).
    static SkeletonAtlas* createFromText(const std::string& text, const std::string& folder, std::string* error,
                                         Texture2D* page = nullptr);
    ~SkeletonAtlas() override;

    Texture2D* getTexture() const { return texture_; }
    const std::string& getPageFile() const { return pageFile_; }
    // Null when there is no region of that name.
    const Region* findRegion(const std::string& name) const;
    size_t getRegionCount() const { return regions_.size(); }

private:
    SkeletonAtlas() = default;
    bool parse(const std::string& text, const std::string& folder, std::string* error, Texture2D* page);

    Texture2D* texture_ = nullptr;  // retained
    std::string pageFile_;
    std::vector<Region> regions_;
    std::unordered_map<std::string, size_t> byName_;
};

}  // namespace eng
