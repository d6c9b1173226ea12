/*
 * Passes the game's requests to the host activity as static JNI calls and brings its answers back
 * to two registered listeners. An answer enters through the exported functions at the end, is
 * queued for the main thread and reaches a listener through onVideoResult or onShareResult.
 * Listeners are plain pointers, kept valid by their base destructors, which take them off the
 * bridge.
 */
#include "game/app/iosFunctions.h"

#include <atomic>
#include <functional>

#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/garage/DataShared.h"
#include "platform/EasyJNI.h"

namespace {

// Set once and never reset: the bridge, once made, stays.
std::atomic<iosFunctions*> s_instance{nullptr};

// The host reports on its own thread; the game runs on the main one.
void toMainThread(std::function<void()> function) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
}

}  // namespace

iosCallback::~iosCallback() {
    // Asks for an existing bridge only; getInstance() here could create one and start loading
    // advertisements just because a listener died.
    if (iosFunctions* bridge = iosFunctions::getInstanceIfExists()) bridge->forgetListener(this);
}

iosEveryPlay::~iosEveryPlay() {
    if (iosFunctions* bridge = iosFunctions::getInstanceIfExists()) bridge->forgetListenerEP(this);
}

iosFunctions* iosFunctions::getInstance() {
    iosFunctions* instance = s_instance.load();
    if (!instance) {
        instance = new iosFunctions();
        // Stored before loadAds(), so a getInstance() call made during loading finds this object
        // and does not make a second.
        s_instance.store(instance);
        instance->loadAds();
    }
    return instance;
}

iosFunctions* iosFunctions::getInstanceIfExists() {
    return s_instance.load();
}

iosFunctions::iosFunctions() = default;

void iosFunctions::loadAds() {
    EasyJNI::callStaticVoidMethod(kActivityClass, "loadVideo");
    EasyJNI::callStaticVoidMethod(kActivityClass, "loadRewardedVideo");
    EasyJNI::callStaticVoidMethod(kActivityClass, "loadInterstitial");
}

// Mind the crossed names: the host's "showVideo" serves this call, while showVideo() below asks
// for "showRewardedVideo".
void iosFunctions::showInterstitial() {
    EasyJNI::callStaticVoidMethod(kActivityClass, "showVideo");
}

bool iosFunctions::showVideo() {
    return EasyJNI::callStaticBooleanMethod(kActivityClass, "showRewardedVideo");
}

void iosFunctions::shareButton() {
    EasyJNI::callStaticVoidMethod(kActivityClass, "share");
    // Reports 0 at once, without waiting for the host. A later host report brings 1 through
    // onShareResult, so one share can call the listener twice.
    if (listenerEP_) listenerEP_->didFinshUploadinVideo(0);
}

void iosFunctions::goToReviews() {
    EasyJNI::callStaticVoidMethod(kActivityClass, "rate");
}

void iosFunctions::showComingSoon() {
    DataShared* data = DataShared::getInstance();
    eng::Device::showMessageBox(data->getTextName("SoonT"), data->getTextName("SoonB"));
}

void iosFunctions::startRecording() { EasyJNI::callStaticVoidMethod(kActivityClass, "startRecording"); }

void iosFunctions::stopRecording() { EasyJNI::callStaticVoidMethod(kActivityClass, "stopRecording"); }

// Both arguments are ignored.
void iosFunctions::playLastRecording(const std::string&, int) {
    EasyJNI::callStaticVoidMethod(kActivityClass, "playLastRecording");
}

void iosFunctions::showEveryplay() {
    showComingSoon();
}

void iosFunctions::onVideoResult(int watched) {
    // The listener hears first, then new advertisements are fetched, whatever the outcome or if no
    // one listens.
    if (listener_) listener_->didFinshWatchingVideo(watched);
    loadAds();
}

void iosFunctions::onShareResult(int result) {
    if (listenerEP_) listenerEP_->didFinshUploadinVideo(result);
}

void iosFunctions::forgetListener(const iosCallback* listener) {
    // The comparison protects a successor: a listener that was already replaced must not
    // unregister the new one when it dies.
    if (listener_ == listener) listener_ = nullptr;
}

void iosFunctions::forgetListenerEP(const iosEveryPlay* listener) {
    if (listenerEP_ == listener) listenerEP_ = nullptr;
}

extern "C" {

// The JVM finds this function by its name, built from package, class and method, so the spelling
// must match the Java side exactly.
void Java_org_ADLis_AdListerner_WatchedVideo(JNIEnv*, jobject) {
    toMainThread([] { iosFunctions::getInstance()->onVideoResult(1); });
}

void Java_org_ADLis_AdListerner_WatchedVideoNot(JNIEnv*, jobject) {
    toMainThread([] { iosFunctions::getInstance()->onVideoResult(0); });
}

void Java_org_hostlib_cpp_AppActivity_myCppFunction2(JNIEnv*, jobject) {
    // The bridge is looked up inside the queued function, so if it has to be made, that happens on
    // the main thread.
    toMainThread([] { iosFunctions::getInstance()->onShareResult(1); });
}

}  // extern "C"
