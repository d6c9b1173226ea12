/*
 * Turns the text of a font descriptor into glyph, kerning and page tables and keeps one parsed
 * object per resolved path in a shared map. getOrCreate looks in that map first; on a miss it runs
 * parse and then loadPages, and stores the object only if both succeed. parse opens no texture: it
 * leaves a null slot for each page, so getPageTexture gives null until loadPages has filled that
 * slot.
 */
#include "engine/nodes/BMFontConfiguration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

namespace {

// Descriptors are small; anything larger is not a font file.
constexpr size_t kMaxDescriptorBytes = 4u << 20;
// Page ids therefore run from 0 to 63, which also bounds how far one page line can grow the page
// list.
constexpr int kMaxPages = 64;
constexpr int kMaxPixels = 1 << 15;

// The map is built on first use and holds one reference to each entry, given back in purgeCache.
std::map<std::string, BMFontConfiguration*>& cache() {
    static std::map<std::string, BMFontConfiguration*> c;
    return c;
}

// Splits `key=value key="quoted value"` pairs after the line's tag.
std::unordered_map<std::string, std::string> pairsOf(const std::string& line, size_t start) {
    std::unordered_map<std::string, std::string> out;
    size_t i = start;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t k = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(k, i - k);
        // A word without '=' is dropped: in "id=65 bold x=3" the scan stops at the blank after
        // "bold", and the next round goes on with "x".
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; i then ends up past n, which stops the
            // loop.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t v = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(v, i - v);
        }
        // When a key is repeated on a line, the last value wins.
        if (!key.empty()) out[key] = value;
    }
    return out;
}

// Writes out only on success, so a missing optional key leaves the caller's default and still
// returns true. A key that is present but malformed or out of range fails even when it is
// optional.
bool toInt(const std::unordered_map<std::string, std::string>& m, const char* key, long lo, long hi, int& out,
           bool required = true) {
    auto it = m.find(key);
    if (it == m.end()) return !required;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    // The whole value must be a number: "12px" stops at 'p' and fails, an empty value leaves end
    // at the start, and errno catches overflow of long.
    if (errno || end == it->second.c_str() || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Slots can still be null here when loadPages stopped early or was never called.
BMFontConfiguration::~BMFontConfiguration() {
    for (Texture2D* t : pages_)
        if (t) t->release();
}

// Reads line by line and stops at the first bad one. Checks that span several lines wait until the
// loop is over, so page and char lines may come in any order. The caller owns one reference to the
// result.
BMFontConfiguration* BMFontConfiguration::parse(const std::string& text, const std::string& pageDir,
                                                std::string* error) {
    auto fail = [error](const std::string& why, int lineNo) -> BMFontConfiguration* {
        if (error) *error = why + (lineNo > 0 ? " (line " + std::to_string(lineNo) + ")" : "");
        return nullptr;
    };
    if (text.size() > kMaxDescriptorBytes) return fail("file too large", 0);
    RefPtr<BMFontConfiguration> config;
    {
        auto* c = new BMFontConfiguration();
        config = c;
        // Gives back the reference from new, leaving config as sole owner, so each early return
        // below frees the half-filled object.
        c->release();
    }
    bool haveCommon = false;
    int pageCount = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t tagEnd = line.find_first_of(" \t\r");
        const std::string tag = line.substr(0, tagEnd);
        // An empty line gives an empty tag, and so does one that starts with a space or tab; both
        // are skipped.
        if (tag.empty()) continue;
        const auto kv = pairsOf(line, tagEnd == std::string::npos ? line.size() : tagEnd);
        if (tag == "info") {
            int size = 0;
            // The sign is dropped, so -32 is stored as 32. A bad size does not fail the parse; the
            // font size just stays as it was.
            if (toInt(kv, "size", -kMaxPixels, kMaxPixels, size, false)) config->fontSize_ = size < 0 ? -size : size;
        } else if (tag == "common") {
            if (!toInt(kv, "lineHeight", 0, kMaxPixels, config->lineHeight_) ||
                !toInt(kv, "base", -kMaxPixels, kMaxPixels, config->base_, false) ||
                !toInt(kv, "pages", 0, kMaxPages, pageCount, false))
                return fail("bad common line", lineNo);
            haveCommon = true;
        } else if (tag == "page") {
            int id = 0;
            auto file = kv.find("file");
            if (!toInt(kv, "id", 0, kMaxPages - 1, id) || file == kv.end() || file->second.empty())
                return fail("bad page line", lineNo);
            // Ids may arrive out of order: id 2 first makes three slots, and 0 and 1 stay empty
            // until their own lines fill them. The gap check after the loop relies on those empty
            // names.
            if (config->pageFiles_.size() <= static_cast<size_t>(id)) config->pageFiles_.resize(id + 1);
            const std::string& name = file->second;
            // The condition covers both tests: an absolute name or an empty pageDir leaves the
            // name as it is. The two parts are joined without a separator, so pageDir must end in
            // a slash.
            config->pageFiles_[id] = FileUtils::isAbsolutePath(name) || pageDir.empty() ? name : pageDir + name;
        } else if (tag == "char") {
            int id = 0, x = 0, y = 0, w = 0, h = 0;
            Glyph g;
            if (!toInt(kv, "id", 0, 0x10FFFF, id) || !toInt(kv, "x", 0, kMaxPixels, x) ||
                !toInt(kv, "y", 0, kMaxPixels, y) || !toInt(kv, "width", 0, kMaxPixels, w) ||
                !toInt(kv, "height", 0, kMaxPixels, h) ||
                !toInt(kv, "xoffset", -kMaxPixels, kMaxPixels, g.xOffset, false) ||
                !toInt(kv, "yoffset", -kMaxPixels, kMaxPixels, g.yOffset, false) ||
                !toInt(kv, "xadvance", -kMaxPixels, kMaxPixels, g.xAdvance, false) ||
                !toInt(kv, "page", 0, kMaxPages - 1, g.page, false))
                return fail("bad char line", lineNo);
            g.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
            config->glyphs_[static_cast<uint32_t>(id)] = g;
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!toInt(kv, "first", 0, 0x10FFFF, first) || !toInt(kv, "second", 0, 0x10FFFF, second) ||
                !toInt(kv, "amount", -kMaxPixels, kMaxPixels, amount))
                return fail("bad kerning line", lineNo);
            // Packs the ordered pair into one key, first in the high 32 bits and second in the
            // low: 65 and 86 give 0x4100000056. getKerning must build its key the same way.
            config->kernings_[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] = amount;
        }
        // chars, kernings and unknown lines carry nothing we need.
    }
    if (!haveCommon) return fail("no common line", 0);
    if (config->pageFiles_.empty()) return fail("no page", 0);
    for (const std::string& p : config->pageFiles_)
        if (p.empty()) return fail("page ids leave a gap", 0);
    // From here on each glyph's page is a valid index: with a single page file, a char with page=1
    // is refused because 1 >= 1.
    for (const auto& g : config->glyphs_)
        if (static_cast<size_t>(g.second.page) >= config->pageFiles_.size())
            return fail("char " + std::to_string(g.first) + " on a missing page", 0);
    config->pages_.assign(config->pageFiles_.size(), nullptr);
    BMFontConfiguration* out = config.get();
    // config drops its own reference on return; this one is what the caller receives.
    out->retain();
    return out;
}

// The pointer returned belongs to the cache, so a caller that keeps it beyond purgeCache must
// retain it.
BMFontConfiguration* BMFontConfiguration::getOrCreate(const std::string& fntFile) {
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(fntFile);
    if (path.empty()) {
        log("Label: bitmap font \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    auto it = cache().find(path);
    if (it != cache().end()) return it->second;
    const size_t slash = path.find_last_of('/');
    // Keeps the trailing slash that parse needs: "fonts/a.fnt" gives "fonts/".
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string error;
    BMFontConfiguration* config = parse(files.getStringFromFile(path), dir, &error);
    if (!config) {
        log("Label: bitmap font \"%s\" is broken: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    if (!config->loadPages()) {
        // The object is not in the map yet, so its only reference is dropped here. Failures are
        // not remembered, and the next call tries the file again.
        config->release();
        return nullptr;
    }
    // The reference from parse passes to the map.
    cache()[path] = config;
    return config;
}

// Releases rather than deletes, so a configuration retained elsewhere lives on, while the next
// getOrCreate for its path parses the file anew.
void BMFontConfiguration::purgeCache() {
    for (auto& entry : cache()) entry.second->release();
    cache().clear();
}

// Can be called again after a failure: pages already loaded are kept and skipped.
bool BMFontConfiguration::loadPages() {
    for (size_t i = 0; i < pageFiles_.size(); ++i) {
        if (pages_[i]) continue;
        Texture2D* t = TextureCache::getInstance()->addImage(pageFiles_[i]);
        if (!t) return false;  // the texture cache logged it
        t->retain();
        pages_[i] = t;
    }
    return true;
}

Texture2D* BMFontConfiguration::getPageTexture(int page) const {
    return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[page] : nullptr;
}

// The pointer leads into the glyph table, which is not changed after parse, so it is valid as long
// as this object lives.
const BMFontConfiguration::Glyph* BMFontConfiguration::getGlyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0;
    auto it = kernings_.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

}  // namespace eng
