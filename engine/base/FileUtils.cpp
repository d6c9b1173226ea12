/*
 * Finds files by name through an ordered list of search folders, reads them whole, and writes them
 * by replacing the target in one step. The file readers resolve names with lookUp(), which
 * remembers hits; writers take the path as given. mutex_ guards the search folders, the cache and
 * the writable path, and is not held while file contents are read or written. Changing the
 * folders, or removing or renaming a file here, empties the cache. Failures show in the return
 * value, and most of them are logged as well.
 */
#include "engine/base/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/base/PlistWriter.h"

namespace eng {

namespace {

const char kTag[] = "file";

// The added slash makes "a" and "a/" compare equal as search folders and lets callers join names
// by plain concatenation. An empty path stays empty, which setWritablePath() relies on.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// stat() follows symbolic links, so a link to a regular file counts as a regular file.
bool statIs(const std::string& path, mode_t kind) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// A relative name stays inside its folder when no ".." climbs above the start.
bool staysInside(const std::string& name) {
    // System calls stop at the first NUL, so the path they used would differ from the name checked
    // here.
    if (name.find('\0') != std::string::npos) return false;
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        size_t len = end - start;
        if (len == 2 && name.compare(start, 2, "..") == 0) {
            // Depth must not drop below the start even for a moment: "a/../b" goes 1, 0, 1 and
            // passes, while "a/../../b" reaches -1 and fails. Empty parts and "." leave the depth
            // alone.
            if (--depth < 0) return false;
        } else if (len > 0 && !(len == 1 && name[start] == '.')) {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

// "save.plist" gives ".", "/save.plist" gives "/", and "/data/save.plist" gives "/data".
std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Tries an absolute XDG_DATA_HOME, then HOME, then the home folder in the password database, and
// falls back to /tmp. With only HOME=/home/u set, the result is /home/u/.local/share/driftgame/.
std::string defaultWritablePath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {  // relative values are to be ignored
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            struct passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        base = home && *home ? std::string(home) + "/.local/share" : std::string("/tmp");
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/driftgame/";
}

// write() may accept fewer bytes than asked, so the loop carries on from where it stopped. With n
// at 0 it succeeds without touching p.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Appends to out, so callers pass an empty vector. A read error clears it, so a file cut short is
// not taken for a whole one.
bool readAll(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    // The size only saves reallocations; reading goes on to end of file, whatever size was
    // reported.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (r == 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    ::close(fd);
    return true;
}

// Creates each missing level in turn: "/a/b" tries "/a", then "/a/b". Levels made before a failure
// are left in place.
bool makeFolders(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    if (statIs(path, S_IFDIR)) return true;
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        pos = slash + 1;
        if (partial.empty() || partial == "." || partial == "..") continue;
        // EEXIST is normal for the upper levels, but a plain file of that name reports it too, so
        // the check after the loop decides.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            logTagged(kTag, "cannot create folder %s: %s", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    bool ok = statIs(path, S_IFDIR);
    if (!ok) logTagged(kTag, "cannot create folder %s: a file is in the way", path.c_str());
    return ok;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

// A folder already listed is moved to the requested end rather than listed twice.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string folder = withSlash(path);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = searchPaths_.begin(); it != searchPaths_.end(); ++it)
        if (*it == folder) {
            searchPaths_.erase(it);
            break;
        }
    if (front)
        searchPaths_.insert(searchPaths_.begin(), folder);
    else
        searchPaths_.push_back(folder);
    // The new order may make a cached name resolve to a file in another folder.
    cache_.clear();
}

// Of duplicate folders the first keeps its place, since order decides which file wins.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const std::string& p : paths) {
        std::string folder = withSlash(p);
        bool seen = false;
        for (const std::string& q : searchPaths_) seen = seen || q == folder;
        if (!seen) searchPaths_.push_back(folder);
    }
    cache_.clear();
}

// Returns a copy, so callers can walk it without holding the lock.
std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
}

// Returns the full path of a regular file, or an empty string when there is none. Absolute names
// skip both the search folders and the cache; relative ones must not climb out of their folder,
// and the first folder that has the file wins.
std::string FileUtils::lookUp(const std::string& filename) const {
    if (filename.empty() || filename.find('\0') != std::string::npos) return std::string();
    if (isAbsolutePath(filename)) return statIs(filename, S_IFREG) ? filename : std::string();
    if (!staysInside(filename)) return std::string();

    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = cache_.find(filename);
    // A hit is returned without looking at the disk again, so after a file is deleted by other
    // means purgeCachedEntries() is needed.
    if (hit != cache_.end()) return hit->second;
    for (const std::string& folder : searchPaths_) {
        std::string candidate = folder + filename;
        if (statIs(candidate, S_IFREG)) {
            cache_.emplace(filename, candidate);
            return candidate;
        }
    }
    return std::string();  // misses are not cached: the file may appear later
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const { return lookUp(filename); }

std::string FileUtils::absolutePath(const std::string& path) {
    if (path.empty() || isAbsolutePath(path)) return path;
    // With a null buffer getcwd() allocates the result itself, hence the free() below.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string full = withSlash(cwd) + path;
    std::free(cwd);
    return full;
}

bool FileUtils::isFileExist(const std::string& filename) const { return !lookUp(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty() || dirPath.find('\0') != std::string::npos) return false;
    if (isAbsolutePath(dirPath)) return statIs(dirPath, S_IFDIR);
    if (!staysInside(dirPath)) return false;
    // Works on a copy of the list, so the lock is not held during the stat() calls. Folder results
    // are not cached.
    for (const std::string& folder : getSearchPaths())
        if (statIs(folder + dirPath, S_IFDIR)) return true;
    return false;
}

long long FileUtils::getFileSize(const std::string& filename) const {
    std::string full = lookUp(filename);
    struct stat st;
    // -1 means not found or not readable by stat(); an empty file gives 0.
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

// A missing file, a failed read and an empty file all return an empty vector; only the log tells
// them apart.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<uint8_t> bytes;
    std::string full = lookUp(filename);
    if (full.empty()) {
        logTagged(kTag, "cannot read %s: not found", filename.c_str());
        return bytes;
    }
    std::string error;
    if (!readAll(full, bytes, error)) logTagged(kTag, "cannot read %s: %s", full.c_str(), error.c_str());
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<uint8_t> bytes = getDataFromFile(filename);
    return std::string(bytes.begin(), bytes.end());
}

// Resolves the name first, so the reader gets a full path and a missing file is logged under the
// name the caller used.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::string full = lookUp(filename);
    if (full.empty()) {
        logTagged("plist", "cannot read %s: not found", filename.c_str());
        return ValueMap();
    }
    return PlistReader::readMapFromFile(full);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    std::string full = lookUp(filename);
    if (full.empty()) {
        logTagged("plist", "cannot read %s: not found", filename.c_str());
        return ValueVector();
    }
    return PlistReader::readVectorFromFile(full);
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const {
    return PlistReader::readMapFromData(data, size, "data");
}

// The whole text is built in memory before any file is opened, so a map that can't be written
// leaves an existing file as it was.
bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) {
    std::string text;
    if (!PlistWriter::write(map, text)) {
        logTagged(kTag, "cannot write %s: nesting too deep for a property list", fullPath.c_str());
        return false;
    }
    return writeBytesToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath) {
    std::string text;
    if (!PlistWriter::write(vector, text)) {
        logTagged(kTag, "cannot write %s: nesting too deep for a property list", fullPath.c_str());
        return false;
    }
    return writeBytesToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) {
    return writeBytesToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) {
    return writeBytesToFile(data.data(), data.size(), fullPath);
}

// Writes a temporary file, syncs and closes it, then renames it over the target. Until the rename
// the old file stays intact, so readers see either the old contents or the new, not a mixture. The
// parent folder must already exist.
bool FileUtils::writeBytesToFile(const void* bytes, size_t size, const std::string& fullPath) {
    static std::atomic<unsigned> counter{0};
    if (fullPath.empty() || fullPath.back() == '/' || fullPath.find('\0') != std::string::npos) {
        logTagged(kTag, "cannot write \"%s\": not a file path", fullPath.c_str());
        return false;
    }
    // The temp file sits beside the target so that rename stays within one file system.
    std::string temp = fullPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // The process id and counter keep concurrent writers apart, and O_EXCL refuses a leftover file
    // of the same name instead of overwriting it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        logTagged(kTag, "cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    const char* step = "write";
    bool ok = writeAll(fd, static_cast<const char*>(bytes), size);
    if (ok) {
        step = "fsync";
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        ok = ::fsync(fd) == 0;
    }
    // Saved at once because close() may overwrite errno.
    int savedErrno = errno;
    // A close error counts only if nothing failed earlier, so the log names the first failing
    // step.
    if (::close(fd) != 0 && ok) {
        step = "close";
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), fullPath.c_str()) != 0) {
        step = "rename";
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        logTagged(kTag, "cannot write %s: %s failed: %s", fullPath.c_str(), step, std::strerror(savedErrno));
        return false;
    }
    // Make the rename itself durable.
    std::string folder = parentFolder(fullPath);
    // The new file is already in place here, so failing to open or sync the folder does not turn
    // the result into false.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Worked out on first use and kept, so later changes to the environment have no effect
        // until the path is reset.
        if (writablePath_.empty()) writablePath_ = defaultWritablePath();
        path = writablePath_;
    }
    // Runs after the lock is released, and on each call, so a folder deleted meanwhile is created
    // again. The path is returned even if that fails.
    if (!statIs(path, S_IFDIR)) makeFolders(path);
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSlash(path);  // empty: back to the default, worked out on next use
}

bool FileUtils::createDirectory(const std::string& path) { return makeFolders(path); }

bool FileUtils::removeFile(const std::string& fullPath) {
    // The cache may hold the path about to disappear.
    purgeCachedEntries();
    if (::unlink(fullPath.c_str()) != 0) {
        // A file that wasn't there returns false too, but isn't logged.
        if (errno != ENOENT) logTagged(kTag, "cannot remove %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) {
    purgeCachedEntries();
    // rename() replaces an existing file at the new path and fails across file systems.
    if (::rename(oldFullPath.c_str(), newFullPath.c_str()) != 0) {
        logTagged(kTag, "cannot rename %s to %s: %s", oldFullPath.c_str(), newFullPath.c_str(),
                  std::strerror(errno));
        return false;
    }
    // Syncs the folder that received the new name; as in writeBytesToFile(), a failure here is
    // ignored.
    int dfd = ::open(parentFolder(newFullPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool FileUtils::renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) {
    // An empty folder stays empty, so both names are then relative to the working directory.
    std::string base = withSlash(folder);
    return renameFile(base + oldName, base + newName);
}

}  // namespace eng
