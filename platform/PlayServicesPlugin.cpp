/*
 * Keeps a local sign-in state for the desktop: signin() decides it, and the leaderboard calls do
 * nothing but log, and only while it is set.
 */
#include "platform/PlayServicesPlugin.h"

#include "engine/base/Log.h"
#include "platform/Analytics.h"

PlayServicesPlugin* PlayServicesPlugin::getInstance() {
    // Allocated once and never deleted, so the pointer stays valid until the process ends.
    static PlayServicesPlugin* instance = new PlayServicesPlugin();
    return instance;
}

void PlayServicesPlugin::init() {
    if (initialised_) return;
    initialised_ = true;
    eng::logTagged("PlayServices", "initialised (desktop stand-in)");
}

void PlayServicesPlugin::signin() {
    ++signInRequests_;
    // A refused sign-in also signs out a player who was signed in before.
    signedIn_ = signInAllowed_;
    eng::logTagged("PlayServices", "sign-in %s", signedIn_ ? "succeeded (local player)" : "refused");
}

void PlayServicesPlugin::submitScore(const std::string& leaderboard, long score) {
    if (!signedIn_) return;
    Analytics::getInstance()->logEvent("leaderboard_submit", {{"leaderboard", leaderboard}, {"score", std::to_string(score)}});
}

void PlayServicesPlugin::showAllLeaderboards() {
    if (!signedIn_) return;
    eng::logTagged("PlayServices", "leaderboards shown");
}
