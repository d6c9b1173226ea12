/*
 * Wraps the play services behind static calls. Init creates the one services object and hands it
 * onAuthorizationFinished, which records the outcome, asks for the player's id and name and passes
 * the result to the registered callback. SignIn needs Init first, and the remaining service calls
 * quietly do nothing until the player is authorized.
 */
#include "game/multiplayer/StateManager.h"

#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "TeapotNativeActivity";

// False before Init as well, so callers that test it need no null check of their own.
bool authorized() { return StateManager::gameServices && StateManager::gameServices->IsAuthorized(); }

}  // namespace

std::unique_ptr<GameServices> StateManager::gameServices;
StateManager::Callback StateManager::_callback;
bool StateManager::isSignedIn = false;
std::string StateManager::PlayerID;
std::string StateManager::PlayerName;

void StateManager::Init(const PlatformConfiguration& configuration) {
    eng::logTagged(kTag, "Initializing Services");
    if (!gameServices) {
        eng::logTagged(kTag, "Uninitialized services, so creating");
        gameServices = std::make_unique<GameServices>(configuration, &StateManager::onAuthorizationFinished);
    }
    eng::logTagged(kTag, "Created");
}

void StateManager::onAuthorizationFinished(AuthOperation operation, AuthStatus status) {
    eng::logTagged(kTag, "Sign in finished with a result of %d", static_cast<int>(status));
    if (status == AuthStatus::VALID) {
        // The id and name come through a callback, so isSignedIn can already be true, and
        // _callback already run, while both still hold their earlier values. A failed fetch leaves
        // them unchanged.
        gameServices->FetchSelf([](bool ok, const RelayProtocol::Player& player) {
            if (!ok) return;
            PlayerID = player.id;
            PlayerName = player.name;
        });
        isSignedIn = true;
    } else {
        isSignedIn = false;
    }
    if (_callback) _callback(operation, status);
}

void StateManager::SignIn() {
    // Without Init there is nothing to sign in to, and an authorized player is not asked again.
    if (!gameServices || authorized()) return;
    eng::logTagged(kTag, "StartAuthorizationUI");
    gameServices->StartAuthorizationUI();
}

void StateManager::SignOut() {
    if (!authorized()) return;
    eng::logTagged(kTag, "SignOut");
    gameServices->SignOut();
}

void StateManager::UnlockAchievement(const std::string& id) {
    if (!authorized()) return;
    eng::logTagged(kTag, "Achievement unlocked");
    gameServices->UnlockAchievement(id);
}

void StateManager::SubmitHighScore(const std::string& id, unsigned long long score) {
    if (!authorized()) return;
    eng::logTagged(kTag, "High score submitted");
    gameServices->SubmitScore(id, score);
}

void StateManager::ShowAchievements() {
    if (!authorized()) return;
    eng::logTagged(kTag, "Show achievement");
    gameServices->ShowAllAchievementsUI([] { eng::logTagged(kTag, "Achievement shown"); });
}

void StateManager::ShowLeaderboard(const std::string& id) {
    if (!authorized()) return;
    eng::logTagged(kTag, "Show leaderboard");
    gameServices->ShowLeaderboardUI(id, [] { eng::logTagged(kTag, "Leaderboard shown"); });
}
