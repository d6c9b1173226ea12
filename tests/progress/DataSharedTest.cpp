// Shared data: languages, texts and missions, the remote version document, start-up services
// and the interstitial policy.
#include <chrono>
#include <thread>

#include "ProgressTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/garage/PlayerProgress.h"

using progress_test::ProgressTest;
using Answer = DataShared::FetchResult;

namespace {

// All tests work on this one object, so they set the fields and hooks they depend on before using
// it.
DataShared* shared() { return DataShared::getInstance(); }

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    // The name is kept as a pointer, so it must outlive the object, as a literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The text is copied at once, because a later setenv may invalidate the pointer that
        // getenv returned.
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // had_ tells a variable that was unset from one that was empty, so each goes back to exactly
    // the state it was in.
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// An answer that arrived intact with status 200. Whether the body makes sense is left to the code
// under test. A default Answer, by contrast, stands for no response at all.
Answer success(const std::string& body) {
    Answer a;
    a.responded = true;
    a.succeeded = true;
    a.code = 200;
    a.body = body;
    return a;
}

}  // namespace

class DataSharedTest : public ProgressTest {};

TEST_F(DataSharedTest, EveryLanguageBringsItsTextsFontAndMissions) {
    struct Row {
        int id;
        const char* tag;  // the fixture's texts say "free-<tag>"
        const char* missions;
        const char* font;  // null: the default font
    };
    const Row rows[] = {
        {1, "En", "data/Missions.plist", nullptr},
        {2, "Es", "data/MissionsEs.plist", nullptr},
        {3, "It", "data/MissionsIt.plist", nullptr},
        {4, "Gr", "data/MissionsGr.plist", nullptr},
        {5, "Ru", "data/MissionsRu.plist", "fonts/ru.ttf"},
        {6, "Fr", "data/MissionsFr.plist", nullptr},
        {7, "Po", "data/MissionsPo.plist", nullptr},
        {8, "Ch", "data/MissionsCh.plist", "fonts/chi2.ttf"},
        {9, "Ja", "data/MissionsJp.plist", "fonts/jap.ttf"},
        {10, "Ko", "data/MissionsKo.plist", "fonts/Ko.ttf"},
        {11, "ChT", "data/MissionsChT.plist", "fonts/Not.otf"},
        {12, "AR", "data/MissionsAR.plist", nullptr},
        {13, "TR", "data/MissionsTR.plist", nullptr},
        {14, "SW", "data/MissionsSW.plist", nullptr},
    };
    // Switch through them in an order where each own-font language is followed by a default one.
    const int order[] = {9, 2, 5, 1, 8, 3, 10, 4, 11, 6, 7, 12, 13, 14, 9, 2};
    for (int id : order) {
        // The id is used as an index, so the rows must stay in id order from 1 without gaps.
        const Row& row = rows[id - 1];
        SCOPED_TRACE(row.tag);
        PlayerProgress::setGameLanguage(id);
        shared()->updateLangFile();
        EXPECT_EQ(shared()->languageId, id);
        EXPECT_EQ(PlayerProgress::languageSelected(), id);
        EXPECT_EQ(shared()->fontFile, row.font ? row.font : "fonts/VuzeziTR.ttf");
        // The flag is true exactly when the default font is in use. An order that puts a default
        // language after one with its own font shows that both the file and the flag are set back.
        EXPECT_EQ(shared()->fontFlag, row.font == nullptr);
        EXPECT_EQ(shared()->missionsFile, row.missions);
        EXPECT_EQ(shared()->getTextName("free"), std::string("free-") + row.tag);
        EXPECT_EQ(shared()->getTextName("NeedCoin"), std::string("NeedCoin-") + row.tag);
        eng::ValueVector missions = shared()->getMissions();
        ASSERT_EQ(missions.size(), 1u);
        EXPECT_EQ(missions[0].asValueMap().at("T1").asString(), std::string(row.tag) + " goal 1");
    }
}

TEST_F(DataSharedTest, NumbersReadAsTextAndMissingKeysShowTheKey) {
    PlayerProgress::setGameLanguage(1);
    shared()->updateLangFile();
    // The fixture stores this entry as a number, yet the look-up hands back text.
    EXPECT_EQ(shared()->getTextName("Count"), "7");
    clearLog();
    EXPECT_EQ(shared()->getTextName("UpdateMess"), "UpdateMess");
    EXPECT_EQ(shared()->getTextName("UpdateMess"), "UpdateMess");
    // Two look-ups of the same missing key give one log line. The log was cleared just before, so
    // the count starts at zero.
    EXPECT_EQ(countLogLines("\"UpdateMess\""), 1u);
    // A new language load reports again.
    shared()->updateLangFile();
    EXPECT_EQ(shared()->getTextName("UpdateMess"), "UpdateMess");
    EXPECT_EQ(countLogLines("\"UpdateMess\""), 2u);
}

TEST_F(DataSharedTest, BrokenOrMissingLanguageFilesNeverCrash) {
    // From here on the language files come from the damaged set, where each row's file fails in a
    // different way.
    useFixtureData("broken");
    struct Row {
        int id;
        const char* what;
    };
    const Row rows[] = {
        {1, "root array empty"}, {2, "root is a dictionary"}, {3, "not a property list"}, {5, "no file at all"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Planted before each load: if a failed load left the old texts in place, the look-up
        // below would return "left over" instead of the key.
        shared()->texts[std::string("free")] = eng::Value("left over");
        PlayerProgress::setGameLanguage(row.id);
        shared()->updateLangFile();
        EXPECT_EQ(shared()->languageId, row.id);
        EXPECT_EQ(shared()->getTextName("free"), "free");
        EXPECT_TRUE(shared()->getMissions().empty());
    }
    // At least one line for each of the four rows, so no failure goes unreported.
    EXPECT_GE(countLogLines("missions file"), 4u);
}

TEST_F(DataSharedTest, AnOutOfRangeChoiceKeepsTheTexts) {
    // Loads a valid language first, so there are texts to keep. The choice of 15 is one past the
    // last id, 14.
    PlayerProgress::setGameLanguage(2);
    shared()->updateLangFile();
    PlayerProgress::setGameLanguage(15);
    shared()->updateLangFile();
    EXPECT_EQ(shared()->languageId, 15);
    // The result is mixed: the Spanish texts stay, while font and missions file return to the
    // defaults and the id is recorded as chosen.
    EXPECT_EQ(shared()->getTextName("free"), "free-Es");
    EXPECT_EQ(shared()->fontFile, "fonts/VuzeziTR.ttf");
    EXPECT_EQ(shared()->missionsFile, "data/Missions.plist");
    EXPECT_EQ(PlayerProgress::languageSelected(), 15);
}

TEST_F(DataSharedTest, GameLanguageZeroFollowsTheDevice) {
    struct Row {
        const char* lcAll;
        const char* lang;
        int id;
    };
    // Only the language part before the underscore counts, so zh_TW gives 8 and not 11.
    // Unsupported, empty, unset and "C" style locales fall back to 1, and so does sw, although
    // language 14 exists as an explicit choice.
    const Row rows[] = {
        {nullptr, "de_DE.UTF-8", 4}, {nullptr, "nl_NL.UTF-8", 1}, {nullptr, "zh_TW.UTF-8", 8},
        {nullptr, "fr_FR", 6},       {nullptr, "it", 3},          {nullptr, "es_MX.UTF-8", 2},
        {nullptr, "ru_RU.KOI8-R", 5}, {nullptr, "ko_KR.UTF-8", 10}, {nullptr, "ja_JP.UTF-8", 9},
        {nullptr, "pt_BR.UTF-8", 7}, {nullptr, "ar_EG.UTF-8", 12}, {nullptr, "tr_TR.UTF-8", 13},
        {nullptr, "sw_KE.UTF-8", 1}, {nullptr, "C", 1},           {nullptr, "POSIX", 1},
        {nullptr, "C.UTF-8", 1},     {nullptr, "", 1},            {nullptr, nullptr, 1},
        {"ja_JP.UTF-8", "de_DE.UTF-8", 9},  // LC_ALL wins
        {"", "de_DE.UTF-8", 4},             // an empty LC_ALL does not count
        {nullptr, "DE_de", 4},              // case does not matter
    };
    // The stored choice stays 0 for the whole loop, so only the environment differs from row to
    // row.
    PlayerProgress::setGameLanguage(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lcAll ? row.lcAll : "-") + " / " + (row.lang ? row.lang : "-"));
        // Both variables are set in every pass, a null one being removed, so the locale of the
        // machine running the tests cannot leak in. The destructors restore them at the end of
        // each pass.
        ScopedEnv lcAll("LC_ALL", row.lcAll);
        ScopedEnv lang("LANG", row.lang);
        shared()->updateLangFile();
        EXPECT_EQ(shared()->languageId, row.id);
    }
    // These two stay in force to the end of the test, so the explicit choice of 6 further down is
    // made against a German device.
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    ScopedEnv lcAll("LC_ALL", nullptr);
    shared()->updateLangFile();
    EXPECT_EQ(shared()->getTextName("free"), "free-Gr");
    // An explicit choice beats the device.
    PlayerProgress::setGameLanguage(6);
    shared()->updateLangFile();
    EXPECT_EQ(shared()->languageId, 6);
}

// --- Remote document ---

TEST_F(DataSharedTest, RemoteAnswersThatCannotBeUsedKeepTheStoredMarker) {
    // stillPending separates the two kinds of failure: when no usable answer was delivered the
    // request stays pending and will be retried, while a delivered body ends it, however bad its
    // content.
    struct Row {
        Answer answer;
        bool stillPending;
        const char* what;
    };
    Answer noResponse;
    Answer httpError;
    httpError.responded = true;
    httpError.code = 500;
    // Responded, but without success and with the code left at its default, unlike the HTTP error,
    // which carries 500.
    Answer timeout;
    timeout.responded = true;
    // Well-formed JSON whose value alone is as long as the limit. The wrapping adds 8 more
    // characters, so the body is over the limit and size is the only reason to refuse it.
    std::string huge = "{\"v\":\"" + std::string(DataShared::kMaxRemoteBytes, 'x') + "\"}";
    // The raw NUL row passes its length of 13, because a string built from a plain literal would
    // end at the NUL and test a truncated document instead.
    const Row rows[] = {
        {noResponse, true, "no response"},
        {httpError, true, "HTTP 500"},
        {timeout, true, "timeout (failed, no code)"},
        {success("<html>Bad gateway</html>"), false, "not JSON"},
        {success(""), false, "empty body"},
        {success("{\"v\":\"2.00v\""), false, "truncated JSON"},
        {success("[\"v\",\"2.00v\"]"), false, "an array"},
        {success("\"2.00v\""), false, "a bare string"},
        {success("{\"x\":1}"), false, "no \"v\""},
        {success("{\"v\":2}"), false, "\"v\" a number"},
        {success("{\"v\":null}"), false, "\"v\" null"},
        {success("{\"v\":{\"n\":\"2.00v\"}}"), false, "\"v\" an object"},
        {success("{\"v\":\"2.00v\"} trailing"), false, "trailing garbage"},
        {success(huge), false, "a huge body"},
        {success(std::string("{\"v\":\"2.0\0v\"}", 13)), false, "a raw NUL inside"},
        {success("{\"v\":\"2.0\\u0000v\"}"), false, "an escaped NUL inside"},
        {success("{\"v\":\"\\u0001\"}"), false, "a control character"},
    };
    PlayerProgress::setRemoteVersion("1.00v");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Version and pending flag are set afresh for every row, so one row's result cannot hide
        // the next one's.
        shared()->remoteVersion = PlayerProgress::remoteVersion();
        shared()->jsonPending = true;
        shared()->onRemoteAnswer(row.answer);
        EXPECT_EQ(shared()->jsonPending, row.stillPending);
        EXPECT_EQ(shared()->remoteVersion, "1.00v");
        // Checked in memory and in the store, since a marker could be refused in one place and
        // still be written to the other.
        EXPECT_EQ(PlayerProgress::remoteVersion(), "1.00v");
    }
}

TEST_F(DataSharedTest, AHostileMarkerCannotBreakTheStoreFile) {
    PlayerProgress::setCoins(1234);
    // The escapes are legal JSON and decode to control characters. An XML property list may not
    // contain characters such as U+0001, so writing them out could make the whole file unreadable.
    shared()->onRemoteAnswer(success("{\"v\":\"\\u0001\\u001b]0;x\\u0007\"}"));
    // Reading the store back from disk is the real check: the coins survive only if the file can
    // still be parsed.
    eng::UserDefault::getInstance().reload();
    EXPECT_EQ(PlayerProgress::coins(), 1234);
}

TEST_F(DataSharedTest, AGoodDocumentStoresItsMarker) {
    // Other keys are ignored wherever they stand. The marker reaches the field and the store, and
    // the request is no longer pending.
    shared()->onRemoteAnswer(success("{\"other\":[1,2,3],\"v\":\"1.01v\"}"));
    EXPECT_FALSE(shared()->jsonPending);
    EXPECT_EQ(shared()->remoteVersion, "1.01v");
    EXPECT_EQ(PlayerProgress::remoteVersion(), "1.01v");
}

TEST_F(DataSharedTest, StartUpRetriesEveryTwoSecondsUntilAnAnswerArrives) {
    // A private scheduler moves only when the test calls update, so the two-second ticks need no
    // real waiting.
    eng::Scheduler scheduler;
    shared()->setRetryScheduler(&scheduler);
    std::vector<std::string> urls;
    std::vector<DataShared::FetchDone> waiting;
    shared()->setFetch([&](const std::string& url, DataShared::FetchDone done) {
        urls.push_back(url);
        // The callbacks are kept instead of being answered, so the test decides when and how each
        // request ends. waiting[n] belongs to urls[n].
        waiting.push_back(std::move(done));
    });
    shared()->setRemoteUrl("file:///nowhere/Data.json");
    PlayerProgress::setRemoteVersion("0.99v");
    PlayerProgress::setGameLanguage(1);

    // Loading takes the marker from the store, sends the first request at once and sets up the
    // retry task.
    shared()->load();
    EXPECT_EQ(shared()->remoteVersion, "0.99v");
    EXPECT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "file:///nowhere/Data.json");
    // No answer yet: the tick passes without a second request.
    for (int i = 0; i < 4; ++i) scheduler.update(0.5f);
    EXPECT_EQ(urls.size(), 1u);
    // A failure keeps it asking, at the next tick.
    Answer fail;
    fail.responded = true;
    waiting[0](fail);
    // Four updates of 0.5 s make 2 s, exactly one tick, so exactly one more request is expected.
    for (int i = 0; i < 4; ++i) scheduler.update(0.5f);
    EXPECT_EQ(urls.size(), 2u);
    // So does no response at all.
    waiting[1](Answer{});
    for (int i = 0; i < 4; ++i) scheduler.update(0.5f);
    EXPECT_EQ(urls.size(), 3u);
    // The first success stops the task, even without "v".
    waiting[2](success("{\"x\":1}"));
    EXPECT_EQ(shared()->remoteVersion, "0.99v");
    // Four more seconds would bring two further requests if the task were still running.
    for (int i = 0; i < 8; ++i) scheduler.update(0.5f);
    EXPECT_EQ(urls.size(), 3u);
    EXPECT_FALSE(scheduler.isScheduled("updateJSON", shared()));
}

// A silent host: each request may wait out its timeout on the client's one worker, so the
// retry task must not pile new requests behind an unanswered one.
TEST_F(DataSharedTest, RequestsDoNotPileUpWhileAnAnswerIsOutstanding) {
    eng::Scheduler scheduler;
    shared()->setRetryScheduler(&scheduler);
    std::vector<DataShared::FetchDone> waiting;
    // Keeps each callback without calling it, which is how a silent host looks to the code under
    // test.
    shared()->setFetch([&](const std::string&, DataShared::FetchDone done) { waiting.push_back(std::move(done)); });
    shared()->load();
    // 60 s contain 30 ticks, yet only the request made by load() may exist.
    for (int i = 0; i < 120; ++i) scheduler.update(0.5f);  // a minute of silence
    EXPECT_EQ(waiting.size(), 1u);
    // The ticks are skipped, not cancelled: the task has to stay so that it can ask again if the
    // outstanding request fails in the end.
    EXPECT_TRUE(scheduler.isScheduled("updateJSON", shared()));
    // A late success still lands and stops the task.
    waiting[0](success("{\"v\":\"1.00v\"}"));
    EXPECT_EQ(shared()->remoteVersion, "1.00v");
    for (int i = 0; i < 8; ++i) scheduler.update(0.5f);
    EXPECT_EQ(waiting.size(), 1u);
    EXPECT_FALSE(scheduler.isScheduled("updateJSON", shared()));
}

// The engine's client on file:// fixtures, answers delivered through the director's queue.
TEST_F(DataSharedTest, RemoteDocumentThroughTheHttpClient) {
    std::string dir = std::string("file://") + TEST_FIXTURES_DIR + "/progress/remote/";
    struct Row {
        const char* file;
        bool pending;
        const char* version;
    };
    // Only the missing file leaves the request pending. The other documents were delivered, so
    // even the unusable ones end it and keep "old".
    const Row rows[] = {
        {"good.json", false, "1.00v"}, {"nov.json", false, "old"},    {"notjson.txt", false, "old"},
        {"wrongtype.json", false, "old"}, {"array.json", false, "old"}, {"missing.json", true, "old"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        PlayerProgress::setRemoteVersion("old");
        shared()->remoteVersion = "old";
        shared()->jsonPending = true;
        shared()->setRemoteUrl(dir + row.file);
        bool answered = false;
        // Wrap the real client so the test knows when the answer is in.
        shared()->setFetch(nullptr);
        // The loop below takes a log line about the remote document as a sign of an answer, so a
        // line left by the previous row would end the wait too early.
        clearLog();
        shared()->getJsonFile();
        // The steady clock is not affected by changes to the system time. The limit turns a lost
        // answer into a failed check instead of an endless loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // The answer comes from another thread and is handed over in the scheduler's update. A
            // step of 0 runs what is queued without moving any timer forward.
            eng::Director::getInstance()->getScheduler()->update(0.0f);
            // A failed request leaves jsonPending true, so for the missing file the log line is
            // the only sign that the answer has come.
            answered = !shared()->jsonPending || countLogLines("remote document") > 0;
            if (answered) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(answered);
        eng::AutoreleasePool::getInstance().clear();  // what the frame loop does
        EXPECT_EQ(shared()->jsonPending, row.pending);
        EXPECT_EQ(shared()->remoteVersion, row.version);
        EXPECT_EQ(PlayerProgress::remoteVersion(), row.version);
    }
}

TEST_F(DataSharedTest, TheAutomaticSignInIsTriedOncePerInstallation) {
    eng::Scheduler scheduler;
    shared()->setRetryScheduler(&scheduler);
    // Requests are swallowed, so no network is involved and only the service calls matter here.
    shared()->setFetch([](const std::string&, DataShared::FetchDone) {});
    int analytics = 0, inits = 0, signIns = 0;
    bool signedIn = false;
    DataShared::Services services;
    services.startAnalytics = [&] { ++analytics; };
    services.initPlayServices = [&] { ++inits; };
    // The flag is captured by reference, so changing signedIn later changes what the next load()
    // is told.
    services.isSignedIn = [&] { return signedIn; };
    services.signIn = [&] { ++signIns; };
    shared()->setServices(services);

    shared()->load();
    EXPECT_EQ(analytics, 1);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(PlayerProgress::autoSignInTried());
    // A second load() in the same store stands for a restart: the stored flag is already set, so
    // the count stays at 1.
    shared()->load();  // the next launch
    EXPECT_EQ(signIns, 1);

    // Already signed in on a fresh install: no attempt, and none is used up.
    eng::UserDefault::getInstance().deleteValueForKey("sininGooglePsS");
    signedIn = true;
    shared()->load();
    EXPECT_EQ(signIns, 1);
    // The flag is used up by an attempt, not by a start. A player who is already signed in and
    // later signs out still has the one automatic try left.
    EXPECT_FALSE(PlayerProgress::autoSignInTried());
    // The stub never answers, so the retry task is still scheduled and is taken down before the
    // local scheduler goes out of scope.
    scheduler.unscheduleAll();
}

// --- Interstitial policy ---

class InterstitialPolicyTest : public DataSharedTest {
protected:
    // The base set-up runs first, so services it may install cannot replace the counting one. The
    // other services stay empty, as this policy needs only the interstitial.
    void SetUp() override {
        DataSharedTest::SetUp();
        DataShared::Services services;
        services.showInterstitial = [this] { ++shown; };
        shared()->setServices(services);
    }
    // One game over; returns the counter afterwards.
    int gameOver() {
        shared()->showInterstitial();
        return shared()->adCounter;
    }
    int shown = 0;
};

TEST_F(InterstitialPolicyTest, EverySixthGameOverOnceNinetySecondsHavePassed) {
    std::vector<int> counters;
    // The counter starts at 1 and goes up by one per game over. When the sixth call shows the ad,
    // it goes back to 1 instead of reaching 7.
    for (int i = 0; i < 6; ++i) counters.push_back(gameOver());
    EXPECT_EQ(counters, (std::vector<int>{2, 3, 4, 5, 6, 1}));
    EXPECT_EQ(shown, 1);
    // Next six: the sixth comes 30 s after the last ad and is refused; the seventh tries again.
    for (int i = 0; i < 5; ++i) gameOver();
    // Five calls have brought the counter to 6 and the sixth is due. A refused ad leaves the
    // counter at 6, so every following game over tries again without a new round of six.
    clock.advance(30);
    EXPECT_EQ(gameOver(), 6);
    EXPECT_EQ(shown, 1);
    // 30 + 59 = 89 s since the last ad, one second short.
    clock.advance(59);
    EXPECT_EQ(gameOver(), 6);
    // At exactly 90 s the ad is allowed, so the limit itself counts as passed.
    clock.advance(1);
    EXPECT_EQ(gameOver(), 1);
    EXPECT_EQ(shown, 2);
}

TEST_F(InterstitialPolicyTest, ProModeShowsEveryFourth) {
    PlayerProgress::setProMode(true);
    std::vector<int> counters;
    // The same counting with a limit of four: 2, 3, 4, then the ad and back to 1.
    for (int i = 0; i < 4; ++i) counters.push_back(gameOver());
    EXPECT_EQ(counters, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(shown, 1);
}

TEST_F(InterstitialPolicyTest, ARewardedVideoRestartsTheCount) {
    // Four calls bring the counter to 5, so without the restart below the second of the next five
    // would show an ad.
    for (int i = 0; i < 4; ++i) gameOver();
    shared()->adCounter = 1;  // what the continue offer does after a watched video
    for (int i = 0; i < 5; ++i) gameOver();
    EXPECT_EQ(shown, 0);
    // The five calls after the restart took the counter from 1 to 6, and this one is the sixth, so
    // the ad comes now.
    gameOver();
    EXPECT_EQ(shown, 1);
}
