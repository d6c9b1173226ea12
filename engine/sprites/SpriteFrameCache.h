// SpriteFrameCache: the frames of every loaded atlas, by frame name (a process-wide
// singleton). Atlases are the conventional frame-list property lists, format 1 or 2 (see
// content/FORMATS.md, "Sprite atlas"). The raw list of each loaded file stays available,
// since the level loader reads per-frame body outlines from the same files.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Reads the atlas; its texture is "metadata"/"textureFileName" next to the list (or the
    // list's name with ".png" when absent). A file already loaded is not read again. Returns
    // false, after one log line, when the list or its texture cannot be loaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture file given (resolved by the file search).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // The same with a texture already loaded.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // addSpriteFramesWithFile for each list, their textures decoded together in parallel
    // first; false when any of them failed (each failure logged as above).
    bool addSpriteFramesWithFiles(const std::vector<std::string>& plists);
    // Starts decoding the lists' textures on helper threads (TextureCache::prefetchImages),
    // for adding the lists a little later.
    void prefetchTextures(const std::vector<std::string>& plists);
    // Adds the frames of an already parsed atlas dictionary; returns how many were added
    // (-1 for an unreadable atlas).
    // Entries that cannot be read are skipped with a log line.
    int addSpriteFramesWithDictionary(const ValueMap& atlas, Texture2D* texture,
                                      const std::string& source = "dictionary");
    // Registers one frame (retained); replaces a frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null, with one log line, when no frame has that name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Null without logging: for callers that only test.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // The parsed list of a loaded atlas file (its "frames", "metadata"...), or null.
    const ValueMap* getValueMapForFile(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that file added and forgets the file.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Removes frames nothing else holds; a file that lost frames counts as not loaded.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::string resolve(const std::string& plist) const;
    bool loadFile(const std::string& plist, Texture2D* texture, const std::string& textureFile);
    // The atlas's texture file: textureFile when given, else from its metadata or its name.
    static std::string texturePathFor(const ValueMap& contents, const std::string& fullPath,
                                      const std::string& textureFile);
    // The texture a read list's frames need; empty when it has no frames.
    static std::string textureOfList(const ValueMap& contents, const std::string& fullPath);
    // loadFile once the list is read.
    bool addContents(const std::string& fullPath, ValueMap contents, Texture2D* texture,
                     const std::string& textureFile);
    // -1 when the atlas cannot be read at all, else the number of frames added.
    int parseFrames(const ValueMap& atlas, Texture2D* texture, const std::string& source,
                    std::vector<std::string>* names);

    struct LoadedFile {
        ValueMap contents;
        std::vector<std::string> frameNames;
    };
    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::unordered_map<std::string, LoadedFile> files_;  // by full path
};

}  // namespace eng
