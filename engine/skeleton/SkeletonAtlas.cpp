/*
 * Reads a text atlas into named regions whose texture coordinates are ready for drawing.
 * createFromFile finds and size-checks the file, then hands its text and folder to createFromText,
 * which lets parse do the work. parse first collects the page name and the pixel rectangles, then
 * obtains the texture, and only then computes coordinates, because these depend on the page size.
 * An atlas that fails at any step is deleted, so callers get a complete one or null.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

namespace {

constexpr long long kMaxAtlasBytes = 1 << 20;

// Returns false so that parse can record the reason and fail in one statement; a null error drops
// the text.
bool setError(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// A whole decimal integer, nothing else.
bool readInt(const std::string& text, int& out) {
    // Nine characters at most keep the value below the int limit, so stoi cannot overflow. A lone
    // minus sign is refused below.
    if (text.empty() || text.size() > 9) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    out = std::stoi(text);
    return true;
}

}  // namespace

SkeletonAtlas* SkeletonAtlas::createFromFile(const std::string& atlasFile, std::string* error) {
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(atlasFile);
    if (path.empty() || !files.isFileExist(path)) {
        setError(error, "atlas not found");
        return nullptr;
    }
    if (files.getFileSize(path) > kMaxAtlasBytes) {
        setError(error, "atlas larger than 1 MB");
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    // The slash is kept because parse joins folder and page name directly: "anim/hero.txt" gives
    // "anim/", and a path without a slash gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return createFromText(files.getStringFromFile(path), folder, error);
}

SkeletonAtlas* SkeletonAtlas::createFromText(const std::string& text, const std::string& folder, std::string* error,
                                             Texture2D* page) {
    auto* atlas = new SkeletonAtlas();
    if (!atlas->parse(text, folder, error, page)) {
        // parse fills pageFile_ and byName_ as it reads, so a failed atlas is partly filled and
        // must not be handed out.
        delete atlas;
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

SkeletonAtlas::~SkeletonAtlas() {
    // Null when parse failed before it took its reference.
    if (texture_) texture_->release();
}

bool SkeletonAtlas::parse(const std::string& text, const std::string& folder, std::string* error, Texture2D* page) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    std::vector<Region> regions;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;
        const std::string where = "atlas line " + std::to_string(lineNumber) + ": ";
        // The first line that is neither blank nor a comment names the page; each later one is a
        // region.
        if (pageFile_.empty()) {
            if (f.size() != 1) return setError(error, where + "the first item must be the page file alone");
            pageFile_ = f[0];
            continue;
        }
        // A sixth field is accepted only when it is the word rotate, so the field count alone can
        // set the flag further down.
        if (f.size() != 5 && !(f.size() == 6 && f[5] == "rotate"))
            return setError(error, where + "a region is: name x y w h [rotate]");
        Region r;
        r.name = f[0];
        if (!readInt(f[1], r.x) || !readInt(f[2], r.y) || !readInt(f[3], r.width) || !readInt(f[4], r.height))
            return setError(error, where + "x y w h must be integers");
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0)
            return setError(error, where + "region \"" + r.name + "\" has a negative origin or an empty size");
        r.rotated = f.size() == 6;
        if (byName_.count(r.name)) return setError(error, where + "region \"" + r.name + "\" named twice");
        if (regions.size() >= kMaxRegions) return setError(error, "more than 4096 regions");
        // Stores the index the region is about to get, so this must come before push_back. Indices
        // stay right when the vector grows, where pointers would not.
        byName_[r.name] = regions.size();
        regions.push_back(r);
    }
    if (pageFile_.empty()) return setError(error, "atlas names no page");

    Texture2D* texture = page;
    if (!texture) {
        // Checked here so that a missing page gives our one line, not the image loader's too.
        if (!FileUtils::getInstance().isFileExist(folder + pageFile_))
            return setError(error, "page \"" + pageFile_ + "\" not found");
        texture = TextureCache::getInstance()->addImage(folder + pageFile_);
        if (!texture) return setError(error, "page \"" + pageFile_ + "\" cannot be loaded");
    }
    const int pw = texture->getPixelsWide(), ph = texture->getPixelsHigh();
    if (pw <= 0 || ph <= 0) return setError(error, "page \"" + pageFile_ + "\" is empty");
    for (Region& r : regions) {
        // A rotated region covers h × w texels.
        const int tw = r.rotated ? r.height : r.width;
        const int th = r.rotated ? r.width : r.height;
        if (static_cast<long long>(r.x) + tw > pw || static_cast<long long>(r.y) + th > ph)
            return setError(error, "region \"" + r.name + "\" reaches outside the " + std::to_string(pw) + " x " +
                                       std::to_string(ph) + " page");
        // On a page 256 wide, x = 32 and tw = 64 give u0 = 0.125 and u1 = 0.375.
        const float u0 = static_cast<float>(r.x) / pw, u1 = static_cast<float>(r.x + tw) / pw;
        const float v0 = static_cast<float>(r.y) / ph, v1 = static_cast<float>(r.y + th) / ph;
        if (!r.rotated) {
            // Rows count down from the top, so v1 is the lower edge and belongs to the two bottom
            // corners, which come first.
            const float u[4] = {u0, u1, u0, u1}, v[4] = {v1, v1, v0, v0};
            std::copy(u, u + 4, r.u);
            std::copy(v, v + 4, r.v);
        } else {
            // Turned clockwise: the displayed bottom-left is the block's top-left, the
            // bottom-right its bottom-left, the top-left its top-right.
            const float u[4] = {u0, u0, u1, u1}, v[4] = {v0, v1, v0, v1};
            std::copy(u, u + 4, r.u);
            std::copy(v, v + 4, r.v);
        }
    }
    regions_ = std::move(regions);
    texture_ = texture;
    // Taken only after the last check, so the error returns above have no reference to give back.
    texture_->retain();
    return true;
}

// The pointer leads into regions_, which does not change after parsing, so it stays valid as long
// as the atlas lives.
const SkeletonAtlas::Region* SkeletonAtlas::findRegion(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &regions_[it->second];
}

}  // namespace eng
