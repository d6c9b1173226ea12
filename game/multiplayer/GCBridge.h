// GCBridge: the game's one gateway to two-player races. It finds one opponent by quick
// match, draws which device hosts, exchanges the two loadouts and tells its listener once
// the match has begun; then it carries the race traffic (the local car's motion every frame,
// the local count when it changes) and keeps what the opponent sends in plain fields the race
// reads every frame. Messages are RoomMessage's four kinds.
//
// Threads: the room service hands every room event to the main thread, so all of this runs
// there; no field is touched from another thread.
//
// The time-out counters count frames: p2TimeOut since the opponent's last motion sample,
// p1TimeOut since the relay was last heard from.
#pragma once

#include <string>
#include <vector>

#include "game/multiplayer/GCCallBack.h"
#include "game/multiplayer/GameServices.h"
#include "game/multiplayer/RealTimeEventListener.h"
#include "game/multiplayer/RealTimeRoom.h"
#include "game/multiplayer/RoomMessage.h"

class GCBridge : public RealTimeEventListener {
public:
    // Where a match stands, for reports: idle (after setCar), searching (findPlayer), drawing
    // (paired, draw sent), began (matchStarted told), left (disconnectGame).
    enum class State { Idle, Searching, Drawing, Began, Left };
    // The maps a host draws from.
    static constexpr int kMaps[8] = {1, 3, 5, 6, 7, 8, 9, 10};

    static bool isDrawableMap(int map);
    // A map the host races on instead of a drawn one (scripted races); 0: draw as usual.
    static void setHostMap(int map);

    // Made on first use: starts the play services with the plugin's platform configuration.
    static GCBridge* getInstance();
    static void onConnect();

    void setListener(GCCallBack* listener) { listener_ = listener; }
    GCCallBack* getListener() const { return listener_; }
    // The local loadout (level = upgrade level + 1); clears every match field. Call before
    // findPlayer.
    void setCar(int car, int skin, int ch, int eff, int level);
    void findPlayer();
    void disconnectGame();
    // The player gave up waiting: a search still looking for an opponent leaves the relay's
    // queue (also when it is not queued yet), a paired one leaves its room; a begun match
    // stays. Nothing is told to the listener.
    void leaveSearch();
    void sendMovePosition(float x, float y, float r, float im, float vx, float vy, float vr, float clock);
    // Sends the local coin or checkpoint count.
    void setPlayerCoins(int n);
    void setRoom(const RealTimeRoom& room) { room_ = room; }

    bool getIsHost() const { return isHost_; }
    bool getMatchBegan() const { return matchBegan_; }
    int getP1TimeOut() const { return p1TimeOut_; }
    int getP2TimeOut() const { return p2TimeOut_; }
    int getPlayerCoins() const { return playerCoins_; }
    int getPlayer2Car() const { return player2Loadout_.car; }
    int getPlayer2Skin() const { return player2Loadout_.skin; }
    int getPlayer2Ch() const { return player2Loadout_.character; }
    int getPlayer2Eff() const { return player2Loadout_.effect; }
    int getPlayer2Level() const { return player2Loadout_.level; }
    float getPlayer2VX() const { return player2Motion_.vx; }
    float getPlayer2VY() const { return player2Motion_.vy; }
    float getPlayer2vR() const { return player2Motion_.angularVelocity; }
    float ServerClock() const { return player2Motion_.clock; }
    int getPlayer2X() const { return static_cast<int>(player2Motion_.x); }
    int getPlayer2Y() const { return static_cast<int>(player2Motion_.y); }
    int getPlayer2R() const { return static_cast<int>(player2Motion_.rotation); }
    int getImLength() const { return static_cast<int>(player2Motion_.impulse); }
    std::string getPlayer1Name() const;
    std::string getPlayer2Name() const { return player2Name_; }

    State getState() const { return state_; }
    static const char* stateName(State state);
    // What a launch report shows of the match.
    struct Summary {
        State state = State::Idle;
        bool isHost = false;
        std::string player;    // the local display name
        std::string opponent;  // the opponent's display name ("" until the match began)
        int map = 0;           // getAgreedMap()
    };
    Summary getSummary() const;
    // True while a search or a match is under way: frame-counted waits then need real time,
    // so a host without a window paces its frames at 60 a second. False before the bridge
    // exists (asking never makes it).
    static bool needsRealTimePacing();
    // The map both devices race on once the match began (the host's draw), else 0.
    int getAgreedMap() const;
    bool getRolesDecided() const { return rolesDecided_; }

    // Room events (main thread).
    void OnRoomStatusChanged(const RealTimeRoom& room) override;
    void OnConnectedSetChanged(const RealTimeRoom&) override {}
    void OnP2PConnected(const RealTimeRoom&, const RealTimeRoom::Participant&) override {}
    void OnP2PDisconnected(const RealTimeRoom&, const RealTimeRoom::Participant&) override {}
    void OnParticipantStatusChanged(const RealTimeRoom&, const RealTimeRoom::Participant&) override {}
    void OnDataReceived(const RealTimeRoom& room, const RealTimeRoom::Participant& participant,
                        const std::vector<uint8_t>& data, bool isReliable) override;

private:
    GCBridge();

    void onWaitingRoomClosed(bool ok, const RealTimeRoom& room);
    void onDraw(int received);
    void gameBegin();
    void tick();
    void sendReliable(const std::vector<uint8_t>& message);
    void drawNumber();

    GCCallBack* listener_ = nullptr;
    GameServices* services_ = nullptr;
    RealTimeRoom room_;
    State state_ = State::Idle;

    int myCar_ = 0, mySkin_ = 0, myCh_ = 0, myEff_ = 0, myLevel_ = 0;
    int myRandom_ = 0;
    int otherRandom_ = 0;
    int myMap_ = 0;
    bool rolesDecided_ = false;
    bool isHost_ = false;
    RoomMessage::Loadout player2Loadout_;  // the opponent's, as their game-begin message gave it
    int playerCoins_ = 0;
    int p2TimeOut_ = 0, p1TimeOut_ = 0;
    bool matchBegan_ = false;
    std::string player2Name_;
    RoomMessage::Motion player2Motion_;  // the opponent's last motion message
};
