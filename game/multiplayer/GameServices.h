// GameServices: the desktop's play-services object. It signs the local player in silently
// (the install's PlayerIdentity), answers "fetch self" with that player, keeps achievements
// and leaderboard scores as log lines, and owns the room service on the relay. Answers
// arrive later on the main thread, through the engine's main-thread queue, as the SDK's
// would on its callback thread. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/multiplayer/RoomService.h"
#include "platform/PlatformConfiguration.h"
#include "relay/RelayProtocol.h"

enum class AuthOperation { SIGN_IN = 1, SIGN_OUT = 2 };
enum class AuthStatus { VALID = 1, ERROR_INTERNAL = -2, ERROR_NOT_AUTHORIZED = -3 };

class GameServices {
public:
    using AuthFinished = std::function<void(AuthOperation, AuthStatus)>;
    using FetchSelfDone = std::function<void(bool ok, const RelayProtocol::Player& player)>;

    // Starts the silent sign-in; `onAuthFinished` hears its result (and later ones).
    GameServices(const PlatformConfiguration& configuration, AuthFinished onAuthFinished);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    bool IsAuthorized() const { return authorized_; }
    void StartAuthorizationUI();
    void SignOut();
    void FetchSelf(FetchSelfDone done);
    void UnlockAchievement(const std::string& id);
    void SubmitScore(const std::string& leaderboard, unsigned long long score);
    void ShowAllAchievementsUI(std::function<void()> done);
    void ShowLeaderboardUI(const std::string& leaderboard, std::function<void()> done);

    RoomService& RealTimeMultiplayer() { return *rooms_; }

private:
    // Runs `function` on the main thread next frame, unless this object is gone by then.
    void later(std::function<void()> function);
    void finishAuthorization(AuthOperation operation, bool authorized);

    AuthFinished onAuthFinished_;
    RelayProtocol::Player player_;
    bool authorized_ = false;
    std::unique_ptr<RoomService> rooms_;
    std::shared_ptr<GameServices*> alive_;
};
