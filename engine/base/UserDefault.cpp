/*
 * Keeps a map of Values in memory and mirrors it to one property-list file. A set changes the map
 * and calls persist, which serialises all of it into a single pending slot and wakes writerLoop;
 * that thread writes with the mutex released and reports back through finished_ and
 * lastWriteFailed_, which flushLocked waits for by snapshot number. One mutex guards the shared
 * state: ensureLoaded, load, persist, flushLocked and stopWriter expect it to be held already, and
 * the public methods take it.
 */
#include "engine/base/UserDefault.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <cstring>
#include <pthread.h>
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
        // strtol stops at the dash, so a name ending in ".tmp-412-3" gives 412.
        long pid = std::strtol(name + prefix.size(), nullptr, 10);
        // Signal 0 only probes for the process. Failure with anything but ESRCH, such as EPERM,
        // means it exists, so its file stays. The pid <= 0 test comes first because kill would
        // take such a number as a process group.
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            ::unlink((folder + name).c_str());
    }
    ::closedir(dir);
}

// The store the fork handlers act on (null once it is gone).
UserDefault* gForkStore = nullptr;

}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

UserDefault::UserDefault() {
    // The writer writes through FileUtils until our end, so it must be made first and go last.
    FileUtils::getInstance();
    gForkStore = this;
    ::pthread_atfork(&UserDefault::beforeFork, &UserDefault::afterFork, &UserDefault::afterFork);
}

UserDefault::~UserDefault() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A store that was never loaded has nothing to save. The flush needs a running writer, so it
    // comes before stopWriter.
    if (loaded_) flushLocked(lock);
    stopWriter(lock);
    gForkStore = nullptr;
}

// A child has only the forking thread: the writer is drained and stopped before a fork, and
// the lock held across it, so neither side inherits a half-done queue. The next write
// starts a writer again.
void UserDefault::beforeFork() {
    if (!gForkStore) return;
    std::unique_lock<std::mutex> lock(gForkStore->mutex_);
    gForkStore->stopWriter(lock);
    // Gives up ownership without unlocking, so the mutex stays locked through the fork until
    // afterFork unlocks it.
    lock.release();
}

// Serves parent and child alike, since each comes out of the fork with its own locked copy of the
// mutex.
void UserDefault::afterFork() {
    if (gForkStore) gForkStore->mutex_.unlock();
}

void UserDefault::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The predicate is tested before sleeping, so a snapshot queued before this thread got
        // here is not missed.
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping with nothing left to write
        const std::string path = std::move(pendingPath_);
        const std::string bytes = std::move(pendingBytes_);
        // Remembered now, because queued_ may grow while the lock is released, and finished_ must
        // name the snapshot really written.
        const uint64_t number = queued_;
        pending_ = false;
        // Copied under the lock, so setWriteHook can replace the member while the old hook is
        // still running.
        const std::function<void()> hook = writeHook_;
        lock.unlock();
        if (hook) hook();
        const bool ok = FileUtils::getInstance().writeBytesToFile(bytes.data(), bytes.size(), path);
        lock.lock();
        // Advanced after a failed write too; otherwise flushLocked would wait for ever. The
        // outcome is kept in lastWriteFailed_.
        finished_ = number;
        lastWriteFailed_ = !ok;
        // The next set or flush tries again, unless a newer state is queued already.
        if (!ok && !pending_) dirty_ = true;
        written_.notify_all();
    }
}

// The writer needs the mutex to take a last snapshot and to leave its wait, so the join must run
// unlocked; the caller gets the lock back held. stopping_ is cleared afterwards, or the next
// writer would quit as soon as it had nothing to do.
void UserDefault::stopWriter(std::unique_lock<std::mutex>& lock) {
    if (!writer_.joinable()) return;
    stopping_ = true;
    wake_.notify_one();
    std::thread writer = std::move(writer_);
    lock.unlock();
    writer.join();
    lock.lock();
    stopping_ = false;
}

void UserDefault::setWriteHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeHook_ = std::move(hook);
}

void UserDefault::ensureLoaded() {
    if (loaded_) return;
    // Set before load, so a store that cannot be read is not tried again on every access.
    loaded_ = true;
    load();
}

void UserDefault::load() {
    values_.clear();
    dirty_ = false;
    writable_ = true;
    lastWriteFailed_ = false;
    if (storePath_.empty()) storePath_ = FileUtils::getInstance().getWritablePath() + "UserDefault.plist";

    removeStaleTempFiles(storePath_);
    struct stat st;
    // Only a missing file counts as a first run. After any other stat error fopen is still tried,
    // and its error is what gets reported.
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
    // On success writable_ stays true and the next write creates a new store. A ".corrupt" file
    // from an earlier time is replaced by the rename.
    if (::rename(storePath_.c_str(), aside.c_str()) == 0) {
        logTagged(kTag, "store %s is unreadable (%s); moved to %s, starting empty", storePath_.c_str(),
                  why.c_str(), aside.c_str());
    } else {
        writable_ = false;
        logTagged(kTag, "store %s is unreadable (%s) and cannot be moved aside (%s); changes will not be saved",
                  storePath_.c_str(), why.c_str(), std::strerror(errno));
    }
}

// The result tells what is known so far, not that this change has been written; only a flush waits
// for that.
bool UserDefault::persist() {
    // Set first, so that each early return below leaves the change marked as unsaved.
    dirty_ = true;
    // Held in memory only: later sets of the same value must not report a save either.
    if (!writable_) return false;
    if (batchDepth_ > 0) return reachesDisk();
    // The bytes are made here, so the file holds one consistent state.
    std::string text;
    if (!PlistWriter::write(values_, text)) return false;
    // Replaces a snapshot the writer has not taken yet. If 5 replaces 4, the writer records 5 as
    // finished, which also ends a wait for 4.
    pendingPath_ = storePath_;
    pendingBytes_ = std::move(text);
    pending_ = true;
    ++queued_;
    dirty_ = false;
    // Started at the first write, and again after stopWriter has ended the previous thread for a
    // fork.
    if (!writer_.joinable()) writer_ = std::thread(&UserDefault::writerLoop, this);
    wake_.notify_one();
    return reachesDisk();
}

// A failed write has set dirty_ again, so the persist here is the retry. The target is fixed
// before waiting, so sets made by other threads meanwhile do not prolong the wait. With a batch
// open nothing is queued, and unsaved changes make the result false.
bool UserDefault::flushLocked(std::unique_lock<std::mutex>& lock) {
    if (dirty_ && batchDepth_ == 0) persist();
    const uint64_t target = queued_;
    written_.wait(lock, [this, target] { return finished_ >= target; });
    return !dirty_ && reachesDisk();
}

bool UserDefault::set(const std::string& key, Value&& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An equal value is skipped only when nothing is unsaved; after a failed write, setting
        // the same value queues a new attempt. Equality includes the type, so integer 1 over
        // boolean true is a change.
        if (it->second == value && !dirty_) return reachesDisk();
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
    // The default is for absent keys only: a stored string "abc" gives 0 here, whatever
    // defaultValue is.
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
    if (values_.erase(key) == 0 && !dirty_) return reachesDisk();
    return persist();
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return values_.count(key) != 0;
}

bool UserDefault::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    ensureLoaded();
    return flushLocked(lock);
}

void UserDefault::setStorePath(const std::string& fullPath) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Must come before the path changes, because persist copies storePath_ into the snapshot.
    flushLocked(lock);
    storePath_ = fullPath;
    values_.clear();
    loaded_ = false;
    dirty_ = false;
}

std::string UserDefault::getStorePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The default path is filled in by load, so without this the result could be empty.
    ensureLoaded();
    return storePath_;
}

void UserDefault::reload() {
    std::unique_lock<std::mutex> lock(mutex_);
    flushLocked(lock);
    loaded_ = true;
    load();
}

void UserDefault::beginBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++batchDepth_;
}

// With two nested batches the count is 2: the inner end lowers it to 1 and only reports, the outer
// one reaches 0 and writes if anything changed.
bool UserDefault::endBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (batchDepth_ > 0) --batchDepth_;
    if (batchDepth_ > 0) return reachesDisk();
    return dirty_ ? persist() : reachesDisk();
}

UserDefault::Batch::Batch() { UserDefault::getInstance().beginBatch(); }

UserDefault::Batch::~Batch() { commit(); }

bool UserDefault::Batch::commit() {
    // Makes the destructor do nothing after an explicit commit; a second endBatch would close an
    // enclosing batch too early.
    if (!open_) return true;
    open_ = false;
    return UserDefault::getInstance().endBatch();
}

}  // namespace eng
