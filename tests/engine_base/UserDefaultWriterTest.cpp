// The store's writer thread: sets return at once and reach the disk in order, newer states
// replace ones not written yet, and whatever waits for the disk (flush, reload, a new path, a
// kill) sees a whole old or new file.
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "LogCapture.h"
#include "TempFolder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PlistReader.h"
#include "tests/StoreWriterGate.h"

using eng::UserDefault;

namespace {

class UserDefaultWriterTest : public ::testing::Test {
protected:
    void SetUp() override { store().setStorePath(path()); }
    void TearDown() override { store().setStorePath(dir_.file("unused.plist")); }

    static UserDefault& store() { return UserDefault::getInstance(); }
    std::string path() const { return dir_.file("UserDefault.plist"); }
    // What the file holds now, without waiting for the writer.
    int onDisk(const std::string& key, const std::string& file = std::string()) {
        eng::ValueMap map = eng::PlistReader::readMapFromFile(file.empty() ? path() : file);
        auto it = map.find(key);
        return it == map.end() ? -1 : it->second.asInt();
    }

    TempFolder dir_;
};

}  // namespace

TEST_F(UserDefaultWriterTest, ASetIsReadAtOnceAndOnDiskAfterFlush) {
    ASSERT_TRUE(store().setIntegerForKey("coins", 1));
    ASSERT_TRUE(store().flush());
    StoreWriterGate gate;
    EXPECT_TRUE(store().setIntegerForKey("coins", 2));
    EXPECT_EQ(store().getIntegerForKey("coins"), 2);
    ASSERT_EQ(gate.reached(1), 1);
    EXPECT_EQ(onDisk("coins"), 1);  // the old file, whole, while the write waits
    gate.open();
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(onDisk("coins"), 2);
}

// While one write is under way every later state replaces the one queued before it: one
// more write, of the last state.
TEST_F(UserDefaultWriterTest, SetsMadeDuringAWriteCoalesceIntoTheLastState) {
    StoreWriterGate gate;
    store().setIntegerForKey("counter", 0);
    ASSERT_EQ(gate.reached(1), 1);
    for (int i = 1; i <= 200; ++i) store().setIntegerForKey("counter", i);
    store().setStringForKey("last", "yes");
    gate.open();
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(gate.reached(), 2);
    EXPECT_EQ(onDisk("counter"), 200);
    store().reload();
    EXPECT_EQ(store().getStringForKey("last"), "yes");
}

// A process killed with a write still queued leaves the last file it wrote, whole.
TEST_F(UserDefaultWriterTest, AKillWithAWriteQueuedLeavesTheOldFile) {
    ASSERT_TRUE(store().setIntegerForKey("coins", 1));
    ASSERT_TRUE(store().flush());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int signal = ready[1];
        UserDefault::getInstance().setWriteHook([signal] {
            (void)!::write(signal, "w", 1);
            for (;;) ::pause();  // the writer never gets to the disk
        });
        UserDefault::getInstance().setIntegerForKey("coins", 2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    LogCapture log;
    store().reload();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store().getIntegerForKey("coins"), 1);
    EXPECT_FALSE(dir_.exists("UserDefault.plist.corrupt"));
}

// Re-reading the store, or moving to another one, first puts the queued state on disk (in
// the old file), so no set is lost.
TEST_F(UserDefaultWriterTest, ReloadAndANewPathWaitForTheQueuedWrite) {
    const std::string other = dir_.file("Other.plist");
    const struct {
        const char* name;
        bool newPath;
    } cases[] = {{"reload", false}, {"setStorePath", true}};
    int coins = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().setStorePath(path());
        StoreWriterGate gate;
        store().setIntegerForKey("coins", ++coins);
        std::thread opener([&gate] {
            gate.reached(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.open();
        });
        if (c.newPath) store().setStorePath(other);
        else store().reload();
        opener.join();
        EXPECT_EQ(onDisk("coins"), coins);
        EXPECT_EQ(store().getIntegerForKey("coins", -1), c.newPath ? -1 : coins);
        EXPECT_FALSE(dir_.exists("Other.plist"));
    }
}
