// PlayServicesPlugin: the desktop stand-in for the play-services plugin (sign-in and
// leaderboards). There is no account service on the desktop: signIn() signs in a local
// player at once unless tests or scripted runs say otherwise. Leaderboard calls are only
// recorded (analytics log) while signed in. It also carries the platform configuration the
// game services start with. Main thread only.
#pragma once

#include <string>

#include "platform/PlatformConfiguration.h"

class PlayServicesPlugin {
public:
    static PlayServicesPlugin* getInstance();

    // Plugin and game-services set-up; idempotent.
    void init();
    bool isSignedIn() const { return signedIn_; }
    // Signs in at once when sign-in is allowed (the default), else stays signed out.
    void signin();
    void signout() { signedIn_ = false; }
    void submitScore(const std::string& leaderboard, long score);
    void showAllLeaderboards();
    // Handed to the game services when they start; --relay sets the relay's address.
    const PlatformConfiguration& getPlatformConfiguration() const { return configuration_; }
    void setRelayAddress(const std::string& host, uint16_t port) {
        configuration_.relayHost = host;
        configuration_.relayPort = port;
    }

    // Tests and scripted runs: whether the next signin() succeeds; counters.
    void setSignInAllowed(bool allowed) { signInAllowed_ = allowed; }
    int getSignInRequests() const { return signInRequests_; }

private:
    PlayServicesPlugin() = default;
    bool initialised_ = false;
    bool signedIn_ = false;
    bool signInAllowed_ = true;
    int signInRequests_ = 0;
    PlatformConfiguration configuration_;
};
