// Changes made in a batch reach the disk together, in one write, when the outermost batch ends.
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/base/PlistReader.h"

using eng::UserDefault;

namespace {

class UserDefaultBatchTest : public ::testing::Test {
protected:
    void SetUp() override { store().setStorePath(path()); }
    void TearDown() override { store().setStorePath(dir_.file("unused.plist")); }

    static UserDefault& store() { return UserDefault::getInstance(); }
    std::string path() const { return dir_.file("UserDefault.plist"); }
    // What a fresh launch would read now.
    int onDisk(const char* key) {
        store().reload();
        return store().getIntegerForKey(key, -1);
    }

    TempFolder dir_;
};

}  // namespace

TEST_F(UserDefaultBatchTest, NestedBatchesWriteOnceAtTheOutermostEnd) {
    store().setIntegerForKey("coins", 100);
    ASSERT_TRUE(store().flush());
    {
        UserDefault::Batch outer;
        store().setIntegerForKey("coins", 40);
        {
            UserDefault::Batch inner;
            store().setIntegerForKey("item", 1);
        }
        EXPECT_EQ(store().getIntegerForKey("item"), 1);  // in memory at once
        EXPECT_FALSE(store().flush());                    // the disk waits for the batch
        const eng::ValueMap inBetween = eng::PlistReader::readFile(path()).asValueMap();
        EXPECT_EQ(inBetween.count("item"), 0u);  // the inner end wrote nothing
    }
    EXPECT_EQ(onDisk("coins"), 40);
    EXPECT_EQ(onDisk("item"), 1);
}

TEST_F(UserDefaultBatchTest, UntilCommitTheFileHoldsTheOldValues) {
    store().setIntegerForKey("coins", 100);
    ASSERT_TRUE(store().flush());
    UserDefault::Batch batch;
    store().setIntegerForKey("coins", 40);
    store().setIntegerForKey("item", 1);
    const eng::ValueMap before = eng::PlistReader::readFile(path()).asValueMap();
    ASSERT_EQ(before.count("coins"), 1u);
    EXPECT_EQ(before.at("coins").asInt(), 100);
    EXPECT_EQ(before.count("item"), 0u);
    EXPECT_TRUE(batch.commit());
    EXPECT_TRUE(batch.commit());  // once only
    EXPECT_EQ(onDisk("coins"), 40);
    EXPECT_EQ(onDisk("item"), 1);
}
