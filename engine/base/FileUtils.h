// File search and file I/O. Relative names are looked up in the search paths in order
// (the first folder that holds the name wins) and the answers are cached. All writes are
// atomic and durable: a temp file beside the target is written, fsynced and renamed over
// it, then the folder is fsynced, so a crash leaves either the old or the new file.
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Folders end with '/' once added ("" stands for the working folder). Adding a folder
    // that is already listed moves it. Changing the list purges the cache.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // Absolute names come back as they are when the file exists. Relative names are
    // tried in each search path; "" when nowhere. Names from data may not climb out of
    // a search path ("../x" is never found).
    std::string fullPathForFilename(const std::string& filename) const;
    void purgeCachedEntries();

    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // A path as a shell user means it: absolute as it is, relative from the working folder
    // ("" stays ""; the working folder unknown: the path unchanged).
    static std::string absolutePath(const std::string& path);

    // Empty on failure (one log line).
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;
    // Property lists; empty on failure (one log line).
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, size_t size) const;

    // Atomic writes to a full path; false (and one log line) on failure.
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath);
    bool writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath);
    bool writeStringToFile(const std::string& text, const std::string& fullPath);
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath);
    bool writeBytesToFile(const void* bytes, size_t size, const std::string& fullPath);

    // The game's own folder for saves, ending with '/'. Default $XDG_DATA_HOME/driftgame/
    // or ~/.local/share/driftgame/; created on demand. Setting "" restores the default.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Creates every missing folder on the way; true if the folder exists afterwards.
    bool createDirectory(const std::string& path);
    bool removeFile(const std::string& fullPath);
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath);
    bool renameFile(const std::string& folder, const std::string& oldName, const std::string& newName);
    // -1 when missing.
    long long getFileSize(const std::string& filename) const;

private:
    FileUtils() = default;
    std::string lookUp(const std::string& filename) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> cache_;
    mutable std::string writablePath_;
};

}  // namespace eng
