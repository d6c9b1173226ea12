/*
 * Runs a two-player match from search to race over the play services' real-time rooms. findPlayer
 * leads through the waiting room to drawNumber; the opponent's draw then settles the roles in
 * onDraw, which sends the local loadout, and the opponent's loadout starts the race through
 * gameBegin. Incoming messages enter at OnDataReceived, which stores race data in fields and
 * passes draws and loadouts on. Since loadout and role decision can come in either order,
 * gameBegin waits on a one-second timer until the roles are known.
 */
#include "game/multiplayer/GCBridge.h"

#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/app/LaunchReport.h"
#include "game/garage/PlayerProgress.h"
#include "game/multiplayer/RoomMessage.h"
#include "game/multiplayer/StateManager.h"
#include "platform/PlayServicesPlugin.h"

namespace {

constexpr const char* kRetryKey = "gameMPfun";

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

GCBridge* gInstance = nullptr;
int gHostMap = 0;

}  // namespace

bool GCBridge::isDrawableMap(int map) {
    for (int m : kMaps)
        if (m == map) return true;
    return false;
}

// A map outside kMaps falls back to 0, meaning a random draw: 5 is kept, 2 becomes 0.
void GCBridge::setHostMap(int map) { gHostMap = isDrawableMap(map) ? map : 0; }

GCBridge* GCBridge::getInstance() {
    if (!gInstance) gInstance = new GCBridge();
    return gInstance;
}

bool GCBridge::needsRealTimePacing() {
    if (!gInstance) return false;
    const State s = gInstance->state_;
    return s == State::Searching || s == State::Drawing || s == State::Began;
}

GCBridge::Summary GCBridge::getSummary() const {
    return {state_, isHost_, getPlayer1Name(), player2Name_, getAgreedMap()};
}

void GCBridge::onConnect() { getInstance(); }

GCBridge::GCBridge() {
    StateManager::setCallback([](AuthOperation, AuthStatus) {});
    StateManager::Init(PlayServicesPlugin::getInstance()->getPlatformConfiguration());
    services_ = StateManager::GetGameServices();
    // The provider captures this, which relies on the single instance not being deleted.
    LaunchReport::getInstance()->setProvider("match", [this] {
        const Summary s = getSummary();
        return ReportObject()
            .add("state", stateName(s.state))
            .add("isHost", s.isHost)
            .add("player", s.player)
            .add("opponent", s.opponent)
            .add("map", s.map);
    });
}

const char* GCBridge::stateName(State state) {
    switch (state) {
    case State::Idle: return "idle";
    case State::Searching: return "searching";
    case State::Drawing: return "drawing";
    case State::Began: return "began";
    case State::Left: return "left";
    }
    return "idle";
}

void GCBridge::setCar(int car, int skin, int ch, int eff, int level) {
    myCar_ = car;
    mySkin_ = skin;
    myCh_ = ch;
    myEff_ = eff;
    myLevel_ = level;
    myRandom_ = otherRandom_ = myMap_ = 0;
    rolesDecided_ = false;
    player2Loadout_ = {};
    playerCoins_ = 0;
    p2TimeOut_ = p1TimeOut_ = 0;
    matchBegan_ = false;
    player2Motion_ = {};
    state_ = State::Idle;
    // A retry timer left from an earlier match would otherwise call gameBegin with the fields just
    // cleared, and the old per-frame tick would go on counting.
    scheduler()->unschedule(kRetryKey, this);
    scheduler()->unscheduleUpdate(this);
}

void GCBridge::findPlayer() {
    state_ = State::Searching;
    services_->RealTimeMultiplayer().createQuickMatchRoom(this, [this](bool ok, const RealTimeRoom& room) {
        if (!ok) return;
        services_->RealTimeMultiplayer().showWaitingRoom(
            room, [this](bool closedOk, const RealTimeRoom& r) { onWaitingRoomClosed(closedOk, r); });
    });
}

void GCBridge::onWaitingRoomClosed(bool ok, const RealTimeRoom& room) {
    if (!ok) return;
    // The room must be stored before drawNumber, because sendReliable takes its recipients from
    // room_.
    room_ = room;
    state_ = State::Drawing;
    drawNumber();
}

void GCBridge::OnRoomStatusChanged(const RealTimeRoom& room) {
    // The opponent gave up during the draw: nothing would ever answer in that room, so the
    // search starts again, next frame (not inside the room service's own event).
    if (state_ != State::Drawing || room.status != RealTimeRoom::Status::Deleted) return;
    // Leaving Drawing at once makes a second deletion event in the same frame fail the check
    // above, so only one new search is queued.
    state_ = State::Searching;
    scheduler()->performFunctionInMainThread([this] {
        if (state_ != State::Searching) return;  // given up meanwhile
        // Reusing the same loadout clears the old draw, roles and timers; findPlayer then sets
        // Searching again after setCar has set Idle.
        setCar(myCar_, mySkin_, myCh_, myEff_, myLevel_);
        findPlayer();
    });
}

void GCBridge::drawNumber() {
    myRandom_ = eng::random(1, 255);
    sendReliable(RoomMessage::draw(myRandom_));
}

void GCBridge::disconnectGame() {
    if (!room_.valid()) return;
    services_->RealTimeMultiplayer().leaveRoom(room_);
    state_ = State::Left;
    scheduler()->unscheduleUpdate(this);
}

void GCBridge::leaveSearch() {
    // A paired match must leave its room, while an unpaired search only has to be cancelled; Idle,
    // Began and Left fall through unchanged.
    if (state_ == State::Drawing) {
        disconnectGame();
        return;
    }
    if (state_ != State::Searching) return;
    state_ = State::Left;
    services_->RealTimeMultiplayer().cancelSearch();
}

void GCBridge::sendMovePosition(float x, float y, float r, float im, float vx, float vy, float vr, float clock) {
    services_->RealTimeMultiplayer().sendUnreliableMessageToOthers(
        room_, RoomMessage::motion({x, y, r, im, vx, vy, vr, clock}));
}

void GCBridge::setPlayerCoins(int n) { sendReliable(RoomMessage::count(n)); }

void GCBridge::sendReliable(const std::vector<uint8_t>& message) {
    // Goes to each participant except the local player, so an empty room sends nothing.
    for (const RealTimeRoom::Participant& p : room_.participants)
        if (p.id != StateManager::PlayerID) services_->RealTimeMultiplayer().sendReliableMessage(room_, p.id, message);
}

std::string GCBridge::getPlayer1Name() const { return StateManager::PlayerName; }

int GCBridge::getAgreedMap() const {
    if (!matchBegan_) return 0;
    // Both devices draw a map, but only the host's counts: the host reads its own, the other
    // device the one in the host's loadout.
    return isHost_ ? myMap_ : player2Loadout_.map;
}

void GCBridge::OnDataReceived(const RealTimeRoom&, const RealTimeRoom::Participant& participant,
                              const std::vector<uint8_t>& data, bool) {
    // The relay stamps the sender, so this id is the sender's own.
    if (participant.id == StateManager::PlayerID) return;
    RoomMessage::Decoded message;
    if (!RoomMessage::decode(data.data(), data.size(), message)) return;
    switch (message.kind) {
    case RoomMessage::kMotion:
        player2Motion_ = message.motion;
        // tick adds one each frame, so this counter grows only while motion messages stay away.
        p2TimeOut_ = 0;
        break;
    case RoomMessage::kGameBegin:
        player2Loadout_ = message.loadout;
        player2Name_ = participant.name;
        gameBegin();
        break;
    case RoomMessage::kDraw:
        onDraw(message.draw);
        break;
    case RoomMessage::kCount:
        playerCoins_ = message.count;
        break;
    }
}

void GCBridge::onDraw(int received) {
    otherRandom_ = received;
    // On a tie neither side can be host, and both devices see the same equal pair, so each draws
    // and sends again.
    if (received == myRandom_) {
        drawNumber();
        return;
    }
    rolesDecided_ = true;
    // The higher number hosts. With 200 here and 57 there, this device gets true and the other,
    // comparing 57 > 200, gets false.
    isHost_ = myRandom_ > received;
    // The bounds are the first and last index of the eight-entry kMaps and must change with its
    // size.
    myMap_ = kMaps[eng::random(0, 7)];
    if (gHostMap != 0) myMap_ = gHostMap;
    PlayerProgress::setMultiplayerMap(myMap_);
    sendReliable(RoomMessage::gameBegin({myCar_, mySkin_, myCh_, myEff_, myMap_, myLevel_}));
}

void GCBridge::gameBegin() {
    // Clears a pending retry first, so a repeated call leaves at most one timer and a successful
    // one leaves none.
    scheduler()->unschedule(kRetryKey, this);
    if (!rolesDecided_) {
        // The opponent's loadout came before our draw was decided: try again each second.
        scheduler()->schedule([this](float) { gameBegin(); }, this, 1.0f, false, kRetryKey);
        return;
    }
    // Replaces the map this device stored for itself in onDraw with the host's choice.
    if (!isHost_) PlayerProgress::setMultiplayerMap(player2Loadout_.map);
    p2TimeOut_ = p1TimeOut_ = 0;
    matchBegan_ = true;
    state_ = State::Began;
    scheduler()->scheduleUpdate(this, 0, false, [this](float) { tick(); });
    // Told last, so a listener that reads the state, roles or agreed map in matchStarted finds
    // them set.
    if (listener_) listener_->matchStarted();
}

void GCBridge::tick() {
    ++p2TimeOut_;
    // Converts milliseconds to frames at 60 a second, rounding down: 500 ms gives 30, 16 ms gives
    // 0.
    p1TimeOut_ = static_cast<int>(services_->RealTimeMultiplayer().millisSinceRelayHeard() * 60ull / 1000ull);
}
