// Room messages and relay frames from arbitrary bytes: every decoder refuses or accepts
// without crashing, and whatever it accepts encodes back to the very same bytes (kind 1 and
// kind 7 go through floats, so for them only the length is checked).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/multiplayer/RoomMessage.h"
#include "relay/RelayProtocol.h"

namespace {

void same(const std::vector<uint8_t>& encoded, const uint8_t* data, size_t size) {
    if (encoded.size() != size || !std::equal(encoded.begin(), encoded.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoomMessage::Decoded message;
    if (RoomMessage::decode(data, size, message)) {
        switch (message.kind) {
        case RoomMessage::kMotion:
            if (size != RoomMessage::kMotionSize) std::abort();
            break;
        case RoomMessage::kGameBegin:
            same(RoomMessage::gameBegin(message.loadout), data, size);
            break;
        case RoomMessage::kDraw:
            same(RoomMessage::draw(message.draw), data, size);
            break;
        case RoomMessage::kCount:
            if (size != RoomMessage::kCountSize) std::abort();
            break;
        }
    }

    RelayProtocol::Player player;
    if (RelayProtocol::decodeHello(data, size, player)) same(RelayProtocol::encodeHello(player), data, size);
    uint32_t room = 0;
    if (RelayProtocol::decodeMatched(data, size, room, player))
        same(RelayProtocol::encodeMatched(room, player), data, size);
    if (RelayProtocol::decodeRoomClosed(data, size, room)) same(RelayProtocol::encodeRoomClosed(room), data, size);

    std::string sender;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    if (RelayProtocol::splitForwarded(data, size, sender, body, bodySize)) {
        if (body < data || body + bodySize != data + size) std::abort();
        same(RelayProtocol::stampSender(sender, body, bodySize), data, size);
    }
    return 0;
}
