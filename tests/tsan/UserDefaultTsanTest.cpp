// The save is set and read from several threads while its writer thread puts it on disk and
// the main thread batches, flushes and re-reads it; under ThreadSanitizer any unsynchronised
// access is a failure.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/base/UserDefault.h"

TEST(UserDefaultTsan, SettersReadersAndTheWriterTogether) {
    eng::UserDefault& store = eng::UserDefault::getInstance();
    const std::string file = std::string(DRIFT_BINARY_DIR) + "/userdefault-tsan-" + std::to_string(::getpid()) + ".plist";
    store.setStorePath(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&store, t] {
            const std::string key = "k" + std::to_string(t);
            for (int i = 0; i < 300; ++i) {
                store.setIntegerForKey(key, i);
                EXPECT_EQ(store.getIntegerForKey(key), i);
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        {
            eng::UserDefault::Batch batch;
            store.setIntegerForKey("round", round);
            store.setStringForKey("name", "r" + std::to_string(round));
        }
        store.flush();
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(store.flush());
    store.reload();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(store.getIntegerForKey("k" + std::to_string(t)), 299);
    EXPECT_EQ(store.getIntegerForKey("round"), 19);
    store.setStorePath(file + ".unused");
    ::unlink(file.c_str());
}
