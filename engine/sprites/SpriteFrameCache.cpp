/*
 * Reads atlas property lists into named sprite frames and shares them through one instance. A file
 * load resolves the path, reads the list, gets the texture and passes both to parseFrames, which
 * fills frames_; addContents then records the list and its frame names in files_. That record
 * makes a repeated load return early and tells removal which names to drop. The cache holds one
 * reference per stored frame, and lookups return borrowed pointers. Keys in files_ are resolved
 * paths, so methods taking a list name pass it through resolve first.
 */
#include "engine/sprites/SpriteFrameCache.h"

#include <cstdlib>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

namespace {

SpriteFrameCache* s_instance = nullptr;

// Reads exactly `count` numbers from texts like "{{1,2},{3,4}}" or "{5, 6}".
bool parseNumbers(const std::string& text, float* out, int count) {
    const char* p = text.c_str();
    int found = 0;
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // Text that isn't a number fails, and so does a number too many: "{5,6,7}" with count 2
        // stops at the 7. Numbers read before a failure are already in out, so callers must reset
        // it.
        if (end == p || found == count) return false;
        out[found++] = v;
        p = end;
    }
    return found == count;
}

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withExtension(const std::string& path, const char* ext) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, not to an extension. "ui.v2/icons"
    // becomes "ui.v2/icons.png", while "ui/icons.plist" becomes "ui/icons.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

std::string SpriteFrameCache::resolve(const std::string& plist) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    // When the search finds nothing, the name itself serves as the key, so the existence check
    // that follows can report it.
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return loadFile(plist, nullptr, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return loadFile(plist, nullptr, textureFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) {
        log("SpriteFrameCache: no texture given for %s", plist.c_str());
        return false;
    }
    return loadFile(plist, texture, std::string());
}

bool SpriteFrameCache::loadFile(const std::string& plist, Texture2D* texture, const std::string& textureFile) {
    const std::string fullPath = resolve(plist);
    // A list already recorded counts as success, and the texture arguments aren't looked at. To
    // load it with another texture, remove it first.
    if (files_.count(fullPath)) return true;

    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(fullPath)) {
        log("SpriteFrameCache: atlas not found: %s", plist.c_str());
        return false;
    }
    return addContents(fullPath, files.getValueMapFromFile(fullPath), texture, textureFile);
}

// Works in two passes: the lists are read and their textures requested as one batch, then the
// frames are added in order.
bool SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<std::string>& plists) {
    FileUtils& files = FileUtils::getInstance();
    struct List {
        std::string plist, fullPath;
        bool found = false;
        ValueMap contents;
    };
    std::vector<List> lists;
    std::vector<std::string> textures;
    for (const std::string& plist : plists) {
        List list;
        list.plist = plist;
        list.fullPath = resolve(plist);
        bool seen = files_.count(list.fullPath) != 0;
        // Catches a list given twice in the same call, which files_ can't know about yet.
        for (const List& other : lists) seen = seen || other.fullPath == list.fullPath;
        if (seen) continue;
        list.found = files.isFileExist(list.fullPath);
        if (list.found) {
            list.contents = files.getValueMapFromFile(list.fullPath);
            textures.push_back(textureOfList(list.contents, list.fullPath));
        }
        // Missing lists are kept too, so the second pass reports them in their place in the order.
        lists.push_back(std::move(list));
    }
    TextureCache::getInstance()->addImages(textures);
    // In the order given, with the messages one by one would give.
    bool ok = true;
    for (List& list : lists) {
        if (!list.found) {
            log("SpriteFrameCache: atlas not found: %s", list.plist.c_str());
            ok = false;
            continue;
        }
        // addContents stands left of the && so that it still runs after an earlier list has
        // failed; the other way round, one failure would skip the rest.
        ok = addContents(list.fullPath, std::move(list.contents), nullptr, std::string()) && ok;
    }
    return ok;
}

// Requests textures only: the lists are read for their texture paths and dropped, and no frame is
// added. Lists that are loaded or not found are passed over silently.
void SpriteFrameCache::prefetchTextures(const std::vector<std::string>& plists) {
    FileUtils& files = FileUtils::getInstance();
    std::vector<std::string> textures;
    for (const std::string& plist : plists) {
        const std::string fullPath = resolve(plist);
        if (files_.count(fullPath) || !files.isFileExist(fullPath)) continue;
        textures.push_back(textureOfList(files.getValueMapFromFile(fullPath), fullPath));
    }
    TextureCache::getInstance()->prefetchImages(textures);
}

std::string SpriteFrameCache::textureOfList(const ValueMap& contents, const std::string& fullPath) {
    const Value* frames = find(contents, "frames");
    // addContents refuses a list without a "frames" dictionary, so no texture path is worked out
    // for it.
    if (!frames || frames->getType() != Value::Type::MAP) return std::string();
    return texturePathFor(contents, fullPath, std::string());
}

std::string SpriteFrameCache::texturePathFor(const ValueMap& contents, const std::string& fullPath,
                                             const std::string& textureFile) {
    // An explicit file name wins and is used as given. Next comes the name in the metadata, taken
    // relative to the list's directory, and last the list's own path with a .png extension.
    if (!textureFile.empty()) return textureFile;
    const Value* meta = find(contents, "metadata");
    const Value* name = meta ? find(meta->asValueMap(), "textureFileName") : nullptr;
    return name && !name->asStringRef().empty() ? directoryOf(fullPath) + name->asStringRef()
                                                : withExtension(fullPath, ".png");
}

bool SpriteFrameCache::addContents(const std::string& fullPath, ValueMap contents, Texture2D* texture,
                                   const std::string& textureFile) {
    const Value* framesValue = find(contents, "frames");
    if (!framesValue || framesValue->getType() != Value::Type::MAP) {
        log("SpriteFrameCache: %s has no \"frames\" dictionary", fullPath.c_str());
        return false;
    }

    if (!texture) {
        const std::string texturePath = texturePathFor(contents, fullPath, textureFile);
        texture = TextureCache::getInstance()->addImage(texturePath);
        if (!texture) {
            log("SpriteFrameCache: texture %s of %s cannot be loaded", texturePath.c_str(), fullPath.c_str());
            return false;
        }
    }

    LoadedFile loaded;
    // The list is recorded only after parsing succeeds, so a refused format can be tried again.
    // Individual unreadable frames don't make this fail.
    if (parseFrames(contents, texture, fullPath, &loaded.frameNames) < 0) return false;
    // Moved only now, because parseFrames still reads from contents.
    loaded.contents = std::move(contents);
    files_.emplace(fullPath, std::move(loaded));
    return true;
}

int SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& atlas, Texture2D* texture,
                                                    const std::string& source) {
    // With no name list and no entry in files_, these frames can't be removed by file, just by
    // name or by the general clean-ups.
    return parseFrames(atlas, texture, source, nullptr);
}

int SpriteFrameCache::parseFrames(const ValueMap& atlas, Texture2D* texture, const std::string& source,
                                  std::vector<std::string>* names) {
    // A result of -1 means nothing was read, for want of a texture or a known format; otherwise
    // the result is the number of frames added, which may be 0.
    if (!texture) return -1;
    // A list that names no format is read as format 2.
    int format = 2;
    if (const Value* meta = find(atlas, "metadata")) {
        if (const Value* f = find(meta->asValueMap(), "format")) format = f->asInt();
    }
    if (format != 1 && format != 2) {
        log("SpriteFrameCache: %s uses atlas format %d; only 1 and 2 are read", source.c_str(), format);
        return -1;
    }
    const Value* framesValue = find(atlas, "frames");
    if (!framesValue) return 0;

    int added = 0;
    for (const auto& entry : framesValue->asValueMap()) {
        const std::string& name = entry.first;
        const ValueMap& info = entry.second.asValueMap();
        float r[4], o[2] = {0.0f, 0.0f}, s[2];
        const Value* frameText = find(info, "frame");
        // The rectangle is the one required field. An entry without a readable one is logged and
        // skipped, and the rest go on.
        if (!frameText || !parseNumbers(frameText->asStringRef(), r, 4) || r[2] < 0.0f || r[3] < 0.0f) {
            log("SpriteFrameCache: %s: frame \"%s\" has no readable \"frame\" rectangle", source.c_str(),
                name.c_str());
            continue;
        }
        const Value* offsetText = find(info, "offset");
        if (offsetText && !parseNumbers(offsetText->asStringRef(), o, 2)) {
            log("SpriteFrameCache: %s: frame \"%s\" has a broken \"offset\"", source.c_str(), name.c_str());
            // A failed parse may have written the first number, so both are set back and the frame
            // is kept as centred.
            o[0] = o[1] = 0.0f;
        }
        const Value* sizeText = find(info, "sourceSize");
        if (!sizeText || !parseNumbers(sizeText->asStringRef(), s, 2) || s[0] < 0.0f || s[1] < 0.0f) {
            // Without a usable original size the frame counts as untrimmed, with the rectangle's
            // own size.
            s[0] = r[2];
            s[1] = r[3];
        }
        // The "rotated" key is read for format 2 only; format 1 frames stay upright.
        const Value* rotatedValue = format == 2 ? find(info, "rotated") : nullptr;
        const bool rotated = rotatedValue && rotatedValue->asBool();

        auto* frame = new SpriteFrame();
        frame->initWithTexture(texture, Rect(r[0], r[1], r[2], r[3]), rotated, Vec2(o[0], o[1]), Size(s[0], s[1]));
        addSpriteFrame(frame, name);
        // addSpriteFrame has taken the cache's own reference, so the one from new is given back.
        // The cache is then the sole owner, which removeUnusedSpriteFrames depends on.
        frame->release();
        if (names) names->push_back(name);
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retain comes before the old entry's release because the same frame may be added again under
    // its name; releasing first could destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // Same lookup as findSpriteFrame, plus a log line on a miss. No reference is added, so a
    // caller that keeps the frame must retain it.
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) log("SpriteFrameCache: no sprite frame named \"%s\"", name.c_str());
    return frame;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return files_.count(resolve(plist)) != 0;
}

const ValueMap* SpriteFrameCache::getValueMapForFile(const std::string& plist) const {
    auto it = files_.find(resolve(plist));
    // Points into the stored record, so it's valid only until that list is removed.
    return it == files_.end() ? nullptr : &it->second.contents;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = files_.find(resolve(plist));
    if (it == files_.end()) return;
    // The names are read from the record itself, so it is erased after the loop. Names already
    // gone are ignored.
    for (const std::string& name : it->second.frameNames) removeSpriteFrameByName(name);
    files_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference, meaning nobody else holds the frame.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed) return;
    // A list that lost even one frame is forgotten, so loading it again reads the file and
    // restores the missing ones. If its record stayed, loadFile would return early and they would
    // never come back. Its surviving frames remain available by name.
    for (auto it = files_.begin(); it != files_.end();) {
        bool complete = true;
        for (const std::string& name : it->second.frameNames)
            if (!frames_.count(name)) complete = false;
        it = complete ? std::next(it) : files_.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // The frames move to a local map so that the cache is already empty while they are released.
    // The clear afterwards puts the moved-from map into a known state.
    auto frames = std::move(frames_);
    frames_.clear();
    files_.clear();
    for (auto& entry : frames) entry.second->release();
}

}  // namespace eng
