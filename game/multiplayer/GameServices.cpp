/*
 * Stands in for an online play service without leaving the process: requests end in a log line, an
 * answer queued through later(), or both. No callback runs inside the call that asked for it.
 * Sign-in state changes in finishAuthorization() alone, which stores the flag before telling the
 * listener, so a listener that asks IsAuthorized() sees the new value.
 */
#include "game/multiplayer/GameServices.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "platform/PlayerIdentity.h"

GameServices::GameServices(const PlatformConfiguration& configuration, AuthFinished onAuthFinished)
    : onAuthFinished_(std::move(onAuthFinished)),
      player_(PlayerIdentity::load()),
      alive_(std::make_shared<GameServices*>(this)) {
    rooms_ = std::make_unique<RoomService>(configuration, player_);
    // The local player is always there, so authorization finishes silently, a moment later.
    later([this] { finishAuthorization(AuthOperation::SIGN_IN, true); });
}

// Clears the shared self pointer, so that a queued function which still reaches it does not run.
GameServices::~GameServices() { *alive_ = nullptr; }

void GameServices::later(std::function<void()> function) {
    // The queue gets a weak reference, because the queued functions capture `this` and may outlive
    // the object; once it is gone they are dropped unrun.
    std::weak_ptr<GameServices*> alive = alive_;
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([alive, function] {
        auto self = alive.lock();
        if (self && *self) function();
    });
}

void GameServices::finishAuthorization(AuthOperation operation, bool authorized) {
    authorized_ = authorized;
    if (onAuthFinished_) onAuthFinished_(operation, authorized ? AuthStatus::VALID : AuthStatus::ERROR_NOT_AUTHORIZED);
}

void GameServices::StartAuthorizationUI() {
    later([this] { finishAuthorization(AuthOperation::SIGN_IN, true); });
}

void GameServices::SignOut() {
    later([this] { finishAuthorization(AuthOperation::SIGN_OUT, false); });
}

void GameServices::FetchSelf(FetchSelfDone done) {
    // Both values are read when the answer runs, not at the call, so a sign-out completed in
    // between yields ok = false, still with the player.
    later([this, done] { done(authorized_, player_); });
}

void GameServices::UnlockAchievement(const std::string& id) {
    eng::logTagged("PlayServices", "achievement %s unlocked", id.c_str());
}

void GameServices::SubmitScore(const std::string& leaderboard, unsigned long long score) {
    eng::logTagged("PlayServices", "score %llu submitted to %s", score, leaderboard.c_str());
}

// `done` must hold a callable, since later() invokes it unchecked.
void GameServices::ShowAllAchievementsUI(std::function<void()> done) { later(std::move(done)); }

void GameServices::ShowLeaderboardUI(const std::string& leaderboard, std::function<void()> done) {
    eng::logTagged("PlayServices", "leaderboard %s shown", leaderboard.c_str());
    later(std::move(done));
}
