// StateManager: the one connection to the play services (GameServices): creates it, hears
// when authorization finishes and then fetches the local player's id and name, which the
// room bridge uses to tell its own messages from the opponent's. Static members only; every
// answer arrives on the main thread, so its fields are written there alone. Log lines go
// to the tag "TeapotNativeActivity".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/multiplayer/GameServices.h"
#include "platform/PlatformConfiguration.h"

class StateManager {
public:
    using Callback = std::function<void(AuthOperation, AuthStatus)>;

    // Creates the services object once; later calls only log.
    static void Init(const PlatformConfiguration& configuration);
    static GameServices* GetGameServices() { return gameServices.get(); }
    static void setCallback(Callback callback) { _callback = std::move(callback); }

    static void SignIn();
    static void SignOut();
    static void UnlockAchievement(const std::string& id);
    static void SubmitHighScore(const std::string& id, unsigned long long score);
    static void ShowAchievements();
    static void ShowLeaderboard(const std::string& id);

    static std::unique_ptr<GameServices> gameServices;
    static Callback _callback;
    static bool isSignedIn;
    static std::string PlayerID;
    static std::string PlayerName;

private:
    static void onAuthorizationFinished(AuthOperation operation, AuthStatus status);
};
