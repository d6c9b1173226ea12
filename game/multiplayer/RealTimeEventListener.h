// RealTimeEventListener: what the room service tells about a room, on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "game/multiplayer/RealTimeRoom.h"

class RealTimeEventListener {
public:
    virtual ~RealTimeEventListener() = default;
    virtual void OnRoomStatusChanged(const RealTimeRoom& room) = 0;
    virtual void OnConnectedSetChanged(const RealTimeRoom& room) = 0;
    virtual void OnP2PConnected(const RealTimeRoom& room, const RealTimeRoom::Participant& participant) = 0;
    virtual void OnP2PDisconnected(const RealTimeRoom& room, const RealTimeRoom::Participant& participant) = 0;
    virtual void OnParticipantStatusChanged(const RealTimeRoom& room, const RealTimeRoom::Participant& participant) = 0;
    // `participant` is the sender as the relay stamped it; `data` is the message as sent.
    virtual void OnDataReceived(const RealTimeRoom& room, const RealTimeRoom::Participant& participant,
                                const std::vector<uint8_t>& data, bool isReliable) = 0;
};
