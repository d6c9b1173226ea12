// Shared data: the current language (texts, font, missions file), the remote version
// document, analytics start, the one automatic sign-in, and the interstitial policy.
//
// The remote document's URL is a build setting (DRIFT_REMOTE_URL); the desktop host may
// replace it at start (--remote-url). The document is a JSON object whose string member "v"
// is the version marker; every other answer (HTTP error, timeout, not JSON, other shape, a
// body over kMaxRemoteBytes) leaves the last stored marker ("VNumber") in force.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/scene/Node.h"

namespace eng {
class Scheduler;
}

class DataShared : public eng::Node {
public:
    static constexpr int kLanguageCount = 14;
    static constexpr size_t kMaxRemoteBytes = 64 * 1024;
    static constexpr float kRemoteTimeoutSeconds = 10.0f;

    struct Language {
        const char* stringsFile;
        const char* missionsFile;
        const char* fontFile;  // null: the default font
    };
    static constexpr const char* kDefaultFont = "fonts/VuzeziTR.ttf";
    // Language number 1…14 -> its files; null outside.
    static const Language* language(int languageId);
    // Two-letter device language code -> language number (1 when not listed).
    static int languageForDeviceCode(const std::string& code);
    // The desktop's device language: the two letters of LC_ALL, else of LANG ("" when unset,
    // "C" or "POSIX").
    static std::string deviceLanguageCode();

    // One answer to a request for the remote document.
    struct FetchResult {
        bool responded = false;  // false: no response object at all
        bool succeeded = false;
        int code = 0;
        std::string body;
    };
    using FetchDone = std::function<void(const FetchResult&)>;
    // Sends one request for url and calls done on the main thread when it is answered.
    using Fetch = std::function<void(const std::string& url, FetchDone done)>;

    // The services that start-up and the ad policy call; the defaults reach the platform
    // stand-ins. Tests replace them.
    struct Services {
        std::function<void()> startAnalytics;
        std::function<void()> initPlayServices;
        std::function<bool()> isSignedIn;
        std::function<void()> signIn;
        std::function<void()> showInterstitial;
    };

    static DataShared* getInstance();

    // Start-up: language, analytics, stored marker, ad counter, the one automatic sign-in, the
    // first request for the remote document and its 2 s retry task ("updateJSON"), which asks
    // again only once the last request has answered.
    void load();
    // Selects the language ("GameLang", else the device's) and loads its texts.
    void updateLangFile();
    // The current language's text for key; a number in its text form. A key the strings file
    // lacks gives the key itself (logged once per language load).
    std::string getTextName(const std::string& key);
    // The current language's missions list; empty (with a log line) when the file is missing.
    eng::ValueVector getMissions() const;
    // Sends one request for the remote document.
    void getJsonFile();
    // Called once per game over: shows an interstitial every 6th call (4th in pro mode) when
    // 90 s have passed since the last one.
    void showInterstitial();

    // Handles one answer to getJsonFile (public for tests that feed answers directly).
    void onRemoteAnswer(const FetchResult& answer);

    // --- Seams ---
    void setRemoteUrl(const std::string& url) { remoteUrl_ = url; }
    const std::string& getRemoteUrl() const { return remoteUrl_; }
    // An empty function restores the engine's HTTP client.
    void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }
    void setServices(const Services& services);
    // The scheduler of the retry task; null restores the director's.
    void setRetryScheduler(eng::Scheduler* scheduler) { retryScheduler_ = scheduler; }

    int languageId = 1;
    std::string fontFile = kDefaultFont;
    bool fontFlag = true;
    std::string missionsFile = "data/Missions.plist";
    eng::ValueMap texts;
    std::string remoteVersion;
    int adCounter = 1;
    bool jsonPending = true;

private:
    DataShared();
    void fetchWithHttpClient(const std::string& url, FetchDone done);
    eng::Scheduler* retryScheduler() const;
    void retryTick();

    std::string remoteUrl_;
    Fetch fetch_;
    Services services_;
    eng::Scheduler* retryScheduler_ = nullptr;
    // The latest request's number and whether it is still unanswered (the retry task waits).
    unsigned requestSerial_ = 0;
    bool awaitingAnswer_ = false;
    // Keys already reported missing since the last language load.
    std::vector<std::string> missingReported_;
};
