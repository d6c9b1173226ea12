#include "engine/base/UserDefault.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <cstring>
#include <sys/stat.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/base/PlistWriter.h"

namespace eng {

namespace {

const char kTag[] = "UserDefault";

// A writer killed mid-write leaves "<store>.tmp-<pid>-<n>" behind; drop those whose
// process is gone (a live one may still be renaming its file).
void removeStaleTempFiles(const std::string& storePath) {
    size_t slash = storePath.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : storePath.substr(0, slash + 1);
    std::string prefix = (slash == std::string::npos ? storePath : storePath.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        long pid = std::strtol(name + prefix.size(), nullptr, 10);
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            ::unlink((folder + name).c_str());
    }
    ::closedir(dir);
}

}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

void UserDefault::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    load();
}

void UserDefault::load() {
    values_.clear();
    dirty_ = false;
    writable_ = true;
    if (storePath_.empty()) storePath_ = FileUtils::getInstance().getWritablePath() + "UserDefault.plist";

    removeStaleTempFiles(storePath_);
    struct stat st;
    if (::stat(storePath_.c_str(), &st) != 0 && errno == ENOENT) return;  // first run

    std::vector<uint8_t> bytes;
    std::string why;
    FILE* f = std::fopen(storePath_.c_str(), "rb");
    if (f) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        if (std::ferror(f)) why = std::string("read error: ") + std::strerror(errno);
        std::fclose(f);
    } else {
        why = std::strerror(errno);
    }
    Value root;
    if (why.empty() &&
        PlistReader::parseInPlace(reinterpret_cast<char*>(bytes.data()), bytes.size(), root, &why)) {
        if (root.getType() == Value::Type::MAP) {
            values_ = std::move(root.asValueMap());
            return;
        }
        why = std::string("root is ") + valueTypeName(root.getType()) + ", not a dictionary";
    }

    // Keep the broken file for inspection instead of writing over it.
    std::string aside = storePath_ + ".corrupt";
    if (::rename(storePath_.c_str(), aside.c_str()) == 0) {
        logTagged(kTag, "store %s is unreadable (%s); moved to %s, starting empty", storePath_.c_str(),
                  why.c_str(), aside.c_str());
    } else {
        writable_ = false;
        logTagged(kTag, "store %s is unreadable (%s) and cannot be moved aside (%s); changes will not be saved",
                  storePath_.c_str(), why.c_str(), std::strerror(errno));
    }
}

bool UserDefault::persist() {
    if (batchDepth_ > 0) {
        dirty_ = true;
        return true;
    }
    // Held in memory only: later sets of the same value must not report a save either.
    if (!writable_) {
        dirty_ = true;
        return false;
    }
    std::string text;
    if (!PlistWriter::write(values_, text)) return false;
    dirty_ = !FileUtils::getInstance().writeBytesToFile(text.data(), text.size(), storePath_);
    return !dirty_;
}

bool UserDefault::set(const std::string& key, Value&& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value && !dirty_) return true;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    return persist();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.asBool();
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.asInt();
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.asFloat();
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.asDouble();
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.asString();
}

bool UserDefault::setBoolForKey(const std::string& key, bool value) { return set(key, Value(value)); }
bool UserDefault::setIntegerForKey(const std::string& key, int value) { return set(key, Value(value)); }
bool UserDefault::setFloatForKey(const std::string& key, float value) { return set(key, Value(value)); }
bool UserDefault::setDoubleForKey(const std::string& key, double value) { return set(key, Value(value)); }
bool UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    return set(key, Value(value));
}

bool UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    if (values_.erase(key) == 0 && !dirty_) return true;
    return persist();
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return values_.count(key) != 0;
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return dirty_ ? persist() : writable_;
}

void UserDefault::setStorePath(const std::string& fullPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    storePath_ = fullPath;
    values_.clear();
    loaded_ = false;
    dirty_ = false;
}

std::string UserDefault::getStorePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return storePath_;
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = true;
    load();
}

void UserDefault::beginBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++batchDepth_;
}

bool UserDefault::endBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (batchDepth_ > 0) --batchDepth_;
    if (batchDepth_ > 0) return true;
    return dirty_ ? persist() : writable_;
}

UserDefault::Batch::Batch() { UserDefault::getInstance().beginBatch(); }

UserDefault::Batch::~Batch() { commit(); }

bool UserDefault::Batch::commit() {
    if (!open_) return true;
    open_ = false;
    return UserDefault::getInstance().endBatch();
}

}  // namespace eng
