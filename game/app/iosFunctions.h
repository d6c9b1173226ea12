// iosFunctions: the game's one way to the host platform: advertisements, sharing, the
// store's rating page and a few device questions. Calls go to the host activity through
// EasyJNI; the host answers through the exported native functions below, which queue the
// answer for the main thread, so listeners are only ever called there.
#pragma once

#include <string>

#include "platform/HostValue.h"

// Told how a rewarded video ended: 1 watched to the end, 0 not.
class iosCallback {
public:
    // A listener that dies stops being the registered one, so a late report finds none.
    virtual ~iosCallback();
    virtual void didFinshWatchingVideo(int watched) = 0;
};

// Told how sharing ended.
class iosEveryPlay {
public:
    virtual ~iosEveryPlay();
    virtual void didFinshUploadinVideo(int result) = 0;
};

class iosFunctions {
public:
    static constexpr const char* kActivityClass = "org/hostlib/cpp/AppActivity";

    // Made on first use, which asks the host to fetch advertisements ahead.
    static iosFunctions* getInstance();
    // Null while the bridge has not been made.
    static iosFunctions* getInstanceIfExists();

    void showInterstitial();
    // True when the host started a rewarded video; the outcome comes through iosCallback.
    bool showVideo();
    void shareButton();
    void goToReviews();
    // The last one registered gets the reports; nothing owns them.
    void setListener(iosCallback* listener) { listener_ = listener; }
    void setListenerEP(iosEveryPlay* listener) { listenerEP_ = listener; }
    iosCallback* getListener() const { return listener_; }
    iosEveryPlay* getListenerEP() const { return listenerEP_; }

    // The host records the run's frames; playLastRecording shows its last video.
    void startRecording();
    void stopRecording();
    void playLastRecording(const std::string& text, int value);
    // The recordings page does not exist here: the "coming soon" message box.
    void showEveryplay();
    bool deviceIphoneX() const { return false; }
    bool deviceIsOld() const { return true; }

    // Nothing on this platform.
    void showInterstitialTapdaq() {}
    void loadADS() {}
    void Peek() {}
    void Pop() {}
    void Nope() {}
    void addBusinessEventWithCurrency(const std::string&, int, const std::string&, const std::string&,
                                      const std::string&) {}
    void addCoins(int, const std::string&, const std::string&) {}
    void addDesignEventWithEventId(const std::string&) {}

    // Main thread: a rewarded-video report from the host (then the ads are fetched again)
    // and a sharing report.
    void onVideoResult(int watched);
    void onShareResult(int result);

    // Called by the listeners' destructors.
    void forgetListener(const iosCallback* listener);
    void forgetListenerEP(const iosEveryPlay* listener);

private:
    iosFunctions();
    iosFunctions(const iosFunctions&) = delete;
    iosFunctions& operator=(const iosFunctions&) = delete;
    void loadAds();
    void showComingSoon();

    iosCallback* listener_ = nullptr;
    iosEveryPlay* listenerEP_ = nullptr;
};

// Called by the host on its own thread.
extern "C" {
void Java_org_ADLis_AdListerner_WatchedVideo(JNIEnv* env, jobject thiz);
void Java_org_ADLis_AdListerner_WatchedVideoNot(JNIEnv* env, jobject thiz);
void Java_org_hostlib_cpp_AppActivity_myCppFunction2(JNIEnv* env, jobject thiz);
}
