// RelayProtocol: what a client and driftrelay say to each other over ENet.
//
// Channel 0 carries control messages (reliable): a client says hello with its player id and
// display name, asks for a quick match or leaves its room; the relay welcomes it, queues it,
// tells it the room and the opponent, closes the room or refuses it. Channels 1 (reliable)
// and 2 (unreliable) carry game messages: the relay never reads them beyond their length and
// hands them to the other side of the room with the sender's id in front,
// [id length][id][message], the id being the one the sender said hello with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RelayProtocol {
public:
    static constexpr uint16_t kDefaultPort = 7346;
    static constexpr size_t kChannelCount = 3;
    static constexpr uint8_t kControlChannel = 0;
    static constexpr uint8_t kReliableChannel = 1;
    static constexpr uint8_t kUnreliableChannel = 2;

    static constexpr size_t kMaxIdLength = 32;    // bytes of [A-Za-z0-9_-]
    static constexpr size_t kMaxNameLength = 32;  // bytes, UTF-8, no control characters
    // The longest game message (the 33-byte motion sample); the relay drops anything longer.
    static constexpr size_t kMaxGameMessage = 33;
    // Nothing on the wire is larger than a matched notice.
    static constexpr size_t kMaxPacket = 1 + 4 + 2 + kMaxIdLength + kMaxNameLength;

    enum Control : uint8_t {
        // client -> relay
        kHello = 1,       // [1][id length][id][name length][name]
        kQuickMatch = 2,  // [2]
        kLeave = 3,       // [3]
        // relay -> client
        kWelcome = 0x81,     // [0x81]
        kQueued = 0x82,      // [0x82]
        kMatched = 0x83,     // [0x83][room, 4 bytes][opponent id length][id][name length][name]
        kRoomClosed = 0x84,  // [0x84][room, 4 bytes]
        kRefused = 0x85,     // [0x85][Refusal]
    };
    enum Refusal : uint8_t { kBadMessage = 1, kIdInUse = 2, kNoHello = 3, kFlooding = 4 };

    struct Player {
        std::string id;
        std::string name;
    };

    static bool isValidId(const std::string& id);
    static bool isValidName(const std::string& name);

    static std::vector<uint8_t> encodeHello(const Player& player);
    // False unless the whole message is one well-formed hello with a valid id and name.
    static bool decodeHello(const uint8_t* data, size_t size, Player& player);
    static std::vector<uint8_t> encodeMatched(uint32_t room, const Player& opponent);
    static bool decodeMatched(const uint8_t* data, size_t size, uint32_t& room, Player& opponent);
    static std::vector<uint8_t> encodeRoomClosed(uint32_t room);
    static bool decodeRoomClosed(const uint8_t* data, size_t size, uint32_t& room);

    // A forwarded game message: the sender's id in front of the message.
    static std::vector<uint8_t> stampSender(const std::string& id, const uint8_t* message, size_t size);
    // False when the frame is truncated or the id is not valid; `message` points into `data`.
    static bool splitForwarded(const uint8_t* data, size_t size, std::string& sender, const uint8_t*& message,
                               size_t& messageSize);

    // "HOST:PORT" (or "HOST", taking the default port); false on a bad port.
    static bool parseAddress(const std::string& text, std::string& host, uint16_t& port);
};
