/*
 * Selects the language and loads its texts, keeps a version marker fetched from a remote JSON
 * document, and decides when an interstitial is due. load() sets the language first, puts the
 * stored marker in force, then sends the first request and starts a repeating retry task. An
 * answer arrives in onRemoteAnswer(), which clears jsonPending once a document was delivered; the
 * retry task sees that on its next tick and removes itself. The language, the marker and the
 * sign-in flag are kept through PlayerProgress, and the functions in services_ can be replaced.
 */
#include "game/garage/DataShared.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <rapidjson/document.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/app/TimerHelper.h"
#include "game/app/iosFunctions.h"
#include "game/garage/PlayerProgress.h"
#include "platform/Analytics.h"
#include "platform/PlayServicesPlugin.h"

// The build sets it (game/CMakeLists.txt); this only keeps other builds of the file going.
#ifndef DRIFT_REMOTE_URL
#define DRIFT_REMOTE_URL "data/Data.json"
#endif

namespace {

const char* const kTag = "DataShared";
const char* const kRetryKey = "updateJSON";
constexpr float kRetrySeconds = 2.0f;

// The row order is the language number: row i is language i + 1, so language 5 is the Ru row with
// its own font. The device table in languageForDeviceCode() uses the same numbers, so a row
// inserted in the middle would shift the meaning of both that table and the stored choice.
const DataShared::Language kLanguages[DataShared::kLanguageCount] = {
    {"data/stringsEn.plist", "data/Missions.plist", nullptr},
    {"data/stringsEs.plist", "data/MissionsEs.plist", nullptr},
    {"data/stringsIt.plist", "data/MissionsIt.plist", nullptr},
    {"data/stringsGr.plist", "data/MissionsGr.plist", nullptr},
    {"data/stringsRu.plist", "data/MissionsRu.plist", "fonts/ru.ttf"},
    {"data/stringsFr.plist", "data/MissionsFr.plist", nullptr},
    {"data/stringsPo.plist", "data/MissionsPo.plist", nullptr},
    {"data/stringsCh.plist", "data/MissionsCh.plist", "fonts/chi2.ttf"},
    {"data/stringsJa.plist", "data/MissionsJp.plist", "fonts/jap.ttf"},
    {"data/stringsKo.plist", "data/MissionsKo.plist", "fonts/Ko.ttf"},
    {"data/stringsChT.plist", "data/MissionsChT.plist", "fonts/Not.otf"},
    {"data/stringsAR.plist", "data/MissionsAR.plist", nullptr},
    {"data/stringsTR.plist", "data/MissionsTR.plist", nullptr},
    {"data/stringsSW.plist", "data/MissionsSW.plist", nullptr},
};

// Each lambda looks up its singleton only when called, so building DataShared touches none of
// these platform objects.
DataShared::Services defaultServices() {
    DataShared::Services s;
    s.startAnalytics = [] { Analytics::getInstance()->start(); };
    s.initPlayServices = [] { PlayServicesPlugin::getInstance()->init(); };
    s.isSignedIn = [] { return PlayServicesPlugin::getInstance()->isSignedIn(); };
    s.signIn = [] { PlayServicesPlugin::getInstance()->signin(); };
    s.showInterstitial = [] { iosFunctions::getInstance()->showInterstitial(); };
    return s;
}

}  // namespace

// The static initializer runs once, on the first call, and init() has run before a caller gets the
// pointer. The object is not autoreleased, so it outlives the retry task that captures it.
DataShared* DataShared::getInstance() {
    static DataShared* instance = [] {
        auto* shared = new DataShared();
        shared->init();
        return shared;
    }();
    return instance;
}

DataShared::DataShared() : remoteUrl_(DRIFT_REMOTE_URL), services_(defaultServices()) {}

// Fills every empty function with its default, so load() and showInterstitial() can call them
// without a check; calling an empty std::function throws. Passing a default-constructed Services
// restores all five.
void DataShared::setServices(const Services& services) {
    Services d = defaultServices();
    services_.startAnalytics = services.startAnalytics ? services.startAnalytics : d.startAnalytics;
    services_.initPlayServices = services.initPlayServices ? services.initPlayServices : d.initPlayServices;
    services_.isSignedIn = services.isSignedIn ? services.isSignedIn : d.isSignedIn;
    services_.signIn = services.signIn ? services.signIn : d.signIn;
    services_.showInterstitial = services.showInterstitial ? services.showInterstitial : d.showInterstitial;
}

// --- Languages ---

const DataShared::Language* DataShared::language(int languageId) {
    // Numbers start at 1 and the array at 0: 14 gives the last row, while 0 and 15 give null.
    if (languageId < 1 || languageId > kLanguageCount) return nullptr;
    return &kLanguages[languageId - 1];
}

// Compares exactly, so the code must be two lower-case letters, as deviceLanguageCode() returns
// them. "de" gives 4, the Gr row. Numbers 11 and 14 have no code here and can only come from the
// player's stored choice.
int DataShared::languageForDeviceCode(const std::string& code) {
    static const struct { const char* code; int id; } kDevice[] = {
        {"zh", 8}, {"fr", 6}, {"it", 3}, {"de", 4}, {"es", 2}, {"ru", 5},
        {"ko", 10}, {"ja", 9}, {"pt", 7}, {"ar", 12}, {"tr", 13},
    };
    for (const auto& entry : kDevice) {
        if (code == entry.code) return entry.id;
    }
    return 1;
}

std::string DataShared::deviceLanguageCode() {
    // LC_ALL overrides LANG, as for every other program.
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty LC_ALL counts as unset and lets LANG decide. The first variable with a value
        // settles the result, even when no code can be read from it.
        if (!value || !*value) continue;
        std::string text(value);
        if (text == "C" || text == "POSIX" || text.compare(0, 2, "C.") == 0) return std::string();
        std::string code;
        for (char c : text) {
            // Stops at the first non-letter or after two letters: "pt_BR.UTF-8" gives "pt", and a
            // lone "e" ends as the empty string. The cast matters because isalpha is undefined for
            // negative char values.
            if (!std::isalpha(static_cast<unsigned char>(c)) || code.size() == 2) break;
            code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
        return code.size() == 2 ? code : std::string();
    }
    return std::string();
}

void DataShared::updateLangFile() {
    int chosen = PlayerProgress::gameLanguage();
    // A stored 0 means that no language was chosen, so the device decides.
    languageId = chosen != 0 ? chosen : languageForDeviceCode(deviceLanguageCode());

    // Defaults come first, so a language number without a row still has a missions file and a
    // font; only the texts stay as they were.
    fontFlag = true;
    missionsFile = "data/Missions.plist";
    fontFile = kDefaultFont;

    if (const Language* lang = language(languageId)) {
        missionsFile = lang->missionsFile;
        if (lang->fontFile) {
            fontFlag = false;
            fontFile = lang->fontFile;
        }
        eng::ValueVector root = eng::FileUtils::getInstance().getValueVectorFromFile(lang->stringsFile);
        // The strings file is a list whose first element is the dictionary. The empty check must
        // come before root[0] is read.
        if (!root.empty() && root[0].getType() == eng::Value::Type::MAP) {
            texts = root[0].asValueMap();
        } else {
            // Texts then show their keys, which points straight at the broken file.
            eng::logTagged(kTag, "strings file \"%s\" is missing or has no dictionary first; texts show their keys",
                           lang->stringsFile);
            texts.clear();
        }
        missingReported_.clear();
    } else {
        eng::logTagged(kTag, "language %d is not one of 1-%d; texts unchanged", languageId, kLanguageCount);
    }
    PlayerProgress::setLanguageSelected(languageId);
}

std::string DataShared::getTextName(const std::string& key) {
    auto it = texts.find(key);
    if (it != texts.end()) return it->second.asString();
    // The linear search runs only for missing keys; a key that exists costs one map lookup.
    if (std::find(missingReported_.begin(), missingReported_.end(), key) == missingReported_.end()) {
        missingReported_.push_back(key);
        eng::logTagged(kTag, "text \"%s\" is missing in language %d", key.c_str(), languageId);
    }
    return key;
}

eng::ValueVector DataShared::getMissions() const {
    if (!eng::FileUtils::getInstance().isFileExist(missionsFile)) {
        eng::logTagged(kTag, "missions file \"%s\" is missing; no missions", missionsFile.c_str());
        return {};
    }
    return eng::FileUtils::getInstance().getValueVectorFromFile(missionsFile);
}

// --- Start-up ---

void DataShared::load() {
    updateLangFile();
    services_.startAnalytics();
    // The stored marker is in force from here until an answer replaces it.
    remoteVersion = PlayerProgress::remoteVersion();
    adCounter = 1;
    jsonPending = true;

    services_.initPlayServices();
    if (!services_.isSignedIn() && !PlayerProgress::autoSignInTried()) {
        // Marked before the call, so a sign-in that fails or is dismissed still counts as the one
        // attempt.
        PlayerProgress::setAutoSignInTried(true);
        services_.signIn();
    }

    getJsonFile();
    if (eng::Scheduler* scheduler = retryScheduler()) {
        // The key and the target must match those in retryTick(), or the task could not be
        // removed. Without a scheduler only the first request is sent.
        scheduler->schedule([this](float) { retryTick(); }, this, kRetrySeconds, eng::Scheduler::kRepeatForever, 0.0f,
                            false, kRetryKey);
    }
}

eng::Scheduler* DataShared::retryScheduler() const {
    return retryScheduler_ ? retryScheduler_ : eng::Director::getInstance()->getScheduler();
}

void DataShared::retryTick() {
    if (jsonPending) {
        // Each request may wait kRemoteTimeoutSeconds on the client's one worker; asking again
        // before the last one answered would queue requests without end while the host is silent.
        if (!awaitingAnswer_) getJsonFile();
    } else if (eng::Scheduler* scheduler = retryScheduler()) {
        scheduler->unschedule(kRetryKey, this);
    }
}

// --- Remote document ---

void DataShared::getJsonFile() {
    // Only the newest request may clear awaitingAnswer_. With requests 1 and 2 both out, answer 1
    // leaves the flag set and answer 2 clears it; both answers are still handled. The flag is set
    // before sending because a replaced fetch may answer before it returns.
    unsigned serial = ++requestSerial_;
    awaitingAnswer_ = true;
    auto done = [this, serial](const FetchResult& answer) {
        if (serial == requestSerial_) awaitingAnswer_ = false;
        onRemoteAnswer(answer);
    };
    if (fetch_) {
        fetch_(remoteUrl_, done);
    } else {
        fetchWithHttpClient(remoteUrl_, done);
    }
}

void DataShared::fetchWithHttpClient(const std::string& url, FetchDone done) {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setTimeoutSeconds(kRemoteTimeoutSeconds);
    request->setMaxBodyBytes(kMaxRemoteBytes);
    // done is copied into the callback, since it runs after this function has returned. It is
    // called even without a response; otherwise awaitingAnswer_ would stay set and the retries
    // would stop.
    request->setResponseCallback([done](eng::HttpResponse* response) {
        FetchResult result;
        if (response) {
            result.responded = true;
            result.succeeded = response->isSucceed();
            result.code = static_cast<int>(response->getResponseCode());
            const std::vector<char>& data = response->getResponseData();
            result.body.assign(data.begin(), data.end());
            if (!result.succeeded) {
                eng::logTagged(kTag, "remote document: %s", response->getErrorBuffer().c_str());
            }
        }
        done(result);
    });
    eng::HttpClient::getInstance()->send(request);
}

void DataShared::onRemoteAnswer(const FetchResult& answer) {
    if (!answer.responded || !answer.succeeded) return;  // the retry task asks again
    // Cleared before the checks below, so a delivered document that turns out unusable is not
    // requested again in this run.
    jsonPending = false;
    if (answer.body.size() > kMaxRemoteBytes) {
        eng::logTagged(kTag, "remote document over %zu bytes; version marker unchanged", kMaxRemoteBytes);
        return;
    }
    rapidjson::Document doc;
    doc.Parse(answer.body.data(), answer.body.size());
    // The object check must come before FindMember, which requires an object.
    if (doc.HasParseError() || !doc.IsObject()) {
        eng::logTagged(kTag, "remote document is not a JSON object; version marker unchanged");
        return;
    }
    auto v = doc.FindMember("v");
    if (v == doc.MemberEnd()) return;  // nothing announced
    if (!v->value.IsString()) {
        eng::logTagged(kTag, "remote document's \"v\" is not a string; version marker unchanged");
        return;
    }
    // Built with its length, so an escaped zero character stays in the string and is refused by
    // the loop below.
    std::string marker(v->value.GetString(), v->value.GetStringLength());
    // Control bytes cannot live in the store file's XML; such a marker is not one we issue.
    for (unsigned char c : marker) {
        if (c < 0x20 || c == 0x7f) {
            eng::logTagged(kTag, "remote document's \"v\" holds control characters; version marker unchanged");
            return;
        }
    }
    remoteVersion = marker;
    PlayerProgress::setRemoteVersion(remoteVersion);
}

// --- Interstitial policy ---

void DataShared::showInterstitial() {
    bool pro = PlayerProgress::isProMode();
    int every = pro ? 4 : 6;
    // From 1, five calls raise the counter to 6 and the sixth finds 6 % 6 == 0; in pro mode three
    // calls raise it to 4 and the fourth passes.
    if (adCounter % every != 0) {
        adCounter += 1;
        return;
    }
    // The counter stays on its multiple while the timer runs, so the next call tests the timer
    // again instead of starting a new count.
    if (TimerHelper::getInstance()->getTimerForNextGiftADs() > 0) return;
    TimerHelper::getInstance()->saveCurrentTimeAds();
    services_.showInterstitial();
    adCounter = 1;
}
