#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <limits>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "LogCapture.h"
#include "TempFolder.h"
#include "engine/base/PlistReader.h"

using eng::UserDefault;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { store().setStorePath(path()); }
    void TearDown() override { store().setStorePath(dir_.file("unused.plist")); }

    static UserDefault& store() { return UserDefault::getInstance(); }
    std::string path() const { return dir_.file("UserDefault.plist"); }

    TempFolder dir_;
};

std::string payload(int i) { return std::to_string(i) + ":" + std::string(20000 + i % 1000, char('a' + i % 26)); }

}  // namespace

TEST_F(UserDefaultTest, EveryKindSurvivesAReload) {
    const std::string text = "a & b <c> \"q\" \r\n\xC3\xA9";
    EXPECT_TRUE(store().setBoolForKey("on", true));
    EXPECT_TRUE(store().setBoolForKey("off", false));
    EXPECT_TRUE(store().setIntegerForKey("min", std::numeric_limits<int>::min()));
    EXPECT_TRUE(store().setIntegerForKey("max", std::numeric_limits<int>::max()));
    EXPECT_TRUE(store().setFloatForKey("volume", 0.3f));
    EXPECT_TRUE(store().setFloatForKey("third", 1.0f / 3.0f));
    EXPECT_TRUE(store().setDoubleForKey("time", 1766443200.123456));
    EXPECT_TRUE(store().setStringForKey("text", text));
    EXPECT_TRUE(store().setStringForKey("empty", ""));

    store().reload();
    EXPECT_TRUE(store().getBoolForKey("on"));
    EXPECT_FALSE(store().getBoolForKey("off", true));
    EXPECT_EQ(store().getIntegerForKey("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store().getIntegerForKey("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store().getFloatForKey("volume"), 0.3f);
    EXPECT_EQ(store().getFloatForKey("third"), 1.0f / 3.0f);
    EXPECT_EQ(store().getDoubleForKey("time"), 1766443200.123456);
    EXPECT_EQ(store().getStringForKey("text"), text);
    EXPECT_TRUE(store().hasKey("empty"));
    EXPECT_EQ(store().getStringForKey("empty", "default"), "");

    // The file is an ordinary property list.
    eng::ValueMap onDisk = eng::PlistReader::readMapFromFile(path());
    EXPECT_EQ(onDisk.size(), 9u);
    EXPECT_EQ(onDisk.at("on"), eng::Value(true));
}

TEST_F(UserDefaultTest, DefaultsConversionsAndDeletion) {
    {
        LogCapture log;
        EXPECT_EQ(store().getIntegerForKey("absent", 7), 7);  // no file yet: empty, nothing to report
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_FALSE(store().getBoolForKey("absent"));
    EXPECT_EQ(store().getFloatForKey("absent", 1.5f), 1.5f);
    EXPECT_EQ(store().getDoubleForKey("absent", 2.5), 2.5);
    EXPECT_EQ(store().getStringForKey("absent", "dflt"), "dflt");
    EXPECT_FALSE(store().hasKey("absent"));

    store().setStringForKey("mpGameMode", "5");
    EXPECT_EQ(store().getIntegerForKey("mpGameMode"), 5);
    store().setIntegerForKey("n", 3);
    EXPECT_EQ(store().getStringForKey("n"), "3");
    EXPECT_EQ(store().getFloatForKey("n"), 3.0f);
    EXPECT_TRUE(store().getBoolForKey("n"));

    EXPECT_TRUE(store().deleteValueForKey("n"));
    EXPECT_FALSE(store().hasKey("n"));
    store().reload();
    EXPECT_FALSE(store().hasKey("n"));
    EXPECT_TRUE(store().hasKey("mpGameMode"));
    EXPECT_TRUE(store().flush());
}

// A property list cannot hold a NUL character; one inside a string must not make the
// whole store unreadable (it would be moved aside on the next start, progress and all).
TEST_F(UserDefaultTest, NulInAStringCostsNoOtherValue) {
    EXPECT_TRUE(store().setIntegerForKey("coins", 250));
    EXPECT_TRUE(store().setStringForKey("name", std::string("dri\0ft", 6)));
    EXPECT_TRUE(store().setStringForKey(std::string("k\0ey", 4), "v"));
    LogCapture log;
    store().reload();
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    EXPECT_EQ(store().getIntegerForKey("coins"), 250);
    EXPECT_EQ(store().getStringForKey("name"), "drift");
    EXPECT_EQ(store().getStringForKey("key"), "v");
    EXPECT_FALSE(dir_.exists("UserDefault.plist.corrupt"));
}

TEST_F(UserDefaultTest, CorruptStoreIsMovedAsideNotOverwritten) {
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "\x01\x02 not a plist \xff"},
        {"truncated", "<plist><dict><key>coins</key><string>MTA="},
        {"root is an array", "<plist><array/></plist>"},
        {"empty file", ""},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        dir_.write("UserDefault.plist", content);
        std::filesystem::remove(path() + ".corrupt");
        store().setStorePath(path());
        LogCapture log;
        EXPECT_EQ(store().getStringForKey("coins", "none"), "none");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(".corrupt"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(dir_.read("UserDefault.plist.corrupt"), content);

        EXPECT_TRUE(store().setIntegerForKey("fresh", 1));
        store().reload();
        EXPECT_EQ(store().getIntegerForKey("fresh"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(dir_.read("UserDefault.plist.corrupt"), content);
    }
}

// A write that fails is reported by flush and by the sets after it, and retried by the next
// flush: once the folder is there the values reach it.
TEST_F(UserDefaultTest, UnwritableFolderKeepsValuesInMemoryAndRetries) {
    const std::string folder = dir_.file("no/such/folder/");
    store().setStorePath(folder + "UserDefault.plist");
    LogCapture log;
    store().setIntegerForKey("coins", 10);
    EXPECT_EQ(store().getIntegerForKey("coins"), 10);
    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(log.lines().empty());
    EXPECT_FALSE(store().setIntegerForKey("coins", 11));  // the last write failed
    EXPECT_FALSE(store().flush());
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(store().flush());
    EXPECT_TRUE(store().setIntegerForKey("gems", 3));
    EXPECT_TRUE(store().flush());
    eng::ValueMap onDisk = eng::PlistReader::readMapFromFile(folder + "UserDefault.plist");
    EXPECT_EQ(onDisk["coins"].asInt(), 11);
    EXPECT_EQ(onDisk["gems"].asInt(), 3);
}

// A broken store that cannot be moved aside is never written over, and every later set says
// so, even one that repeats a value already held in memory.
TEST_F(UserDefaultTest, StoreThatCannotBeMovedAsideReportsEverySetAsFailed) {
    // A folder where the store should be cannot be read; a full folder in the way of
    // "<store>.corrupt" makes the rename fail.
    std::filesystem::create_directories(path());
    dir_.write("UserDefault.plist.corrupt/keep", "x");
    store().setStorePath(path());
    LogCapture log;
    EXPECT_FALSE(store().hasKey("coins"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("will not be saved"), std::string::npos) << log.lines()[0];

    EXPECT_FALSE(store().setIntegerForKey("coins", 10));
    EXPECT_FALSE(store().setIntegerForKey("coins", 10));
    EXPECT_FALSE(store().deleteValueForKey("absent"));
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(store().getIntegerForKey("coins"), 10);
    EXPECT_TRUE(std::filesystem::is_directory(path()));
}

// A writer killed at any moment leaves a store that opens and holds an old or a new value.
TEST_F(UserDefaultTest, SurvivesAWriterKilledMidWrite) {
    int last = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        store().setStorePath(path());
        const int start = store().getIntegerForKey("counter") + 1;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = start;; ++i) {
                // One key holds both the counter and a body tied to it, so a torn file shows.
                UserDefault::getInstance().setStringForKey("payload", payload(i));
                UserDefault::getInstance().setIntegerForKey("counter", i);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        store().reload();
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        int counter = store().getIntegerForKey("counter");
        std::string body = store().getStringForKey("payload");
        int inBody = std::atoi(body.c_str());
        EXPECT_GE(counter, last);
        // payload is written before counter: it is the same or one ahead.
        EXPECT_TRUE(inBody == counter || inBody == counter + 1) << inBody << " vs " << counter;
        if (inBody > 0) {
            EXPECT_EQ(body, payload(inBody));
        }
        EXPECT_FALSE(dir_.exists("UserDefault.plist.corrupt"));
        // The killed writer's temp file, if any, is gone after the reload.
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_EQ(e.path().filename(), "UserDefault.plist");
        last = counter;
    }
    EXPECT_GT(last, 0);
}
