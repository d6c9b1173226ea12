/*
 * Builds and parses the relay's byte messages and holds the rules for ids, names and addresses.
 * The encoders write fields with putText() and putRoom(); the decoders read them back in the same
 * order with takeText() and takeRoom(), moving a cursor through the buffer. Encoders do not check
 * their input, so callers pass valid players. The hello and matched decoders fill a local player
 * first and touch the caller's output only once the whole message has passed.
 */
#include "relay/RelayProtocol.h"

#include <cstdlib>

namespace {

// The length goes into one byte, so text must be at most 255 bytes; valid ids and names stop at
// 32.
void putText(std::vector<uint8_t>& out, const std::string& text) {
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads [length][bytes] at `at`; false when it runs past the end or is longer than `limit`.
bool takeText(const uint8_t* data, size_t size, size_t& at, size_t limit, std::string& text) {
    if (at >= size) return false;
    const size_t length = data[at++];
    // Compares with the bytes left rather than adding to the cursor, so nothing can overflow. With
    // size 6 and a length byte of 5 at offset 1, only 4 bytes remain and the read fails.
    if (length > limit || length > size - at) return false;
    text.assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return true;
}

void putRoom(std::vector<uint8_t>& out, uint32_t room) {
    // Highest byte first, whatever the machine's byte order: room 258 is written as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(room >> shift));
}

uint32_t takeRoom(const uint8_t* data) {
    // Widened before shifting, because a byte of 0x80 or more shifted by 24 would not fit a signed
    // int. The caller makes sure four bytes are there.
    return (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | uint32_t(data[3]);
}

}  // namespace

bool RelayProtocol::isValidId(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

bool RelayProtocol::isValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would look negative
        // and be taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::vector<uint8_t> RelayProtocol::encodeHello(const Player& player) {
    std::vector<uint8_t> out{kHello};
    putText(out, player.id);
    putText(out, player.name);
    return out;
}

bool RelayProtocol::decodeHello(const uint8_t* data, size_t size, Player& player) {
    // Offset 0 is the message kind, so the text fields start at 1.
    size_t at = 1;
    if (size < 1 || data[0] != kHello) return false;
    Player p;
    if (!takeText(data, size, at, kMaxIdLength, p.id) || !takeText(data, size, at, kMaxNameLength, p.name)) return false;
    // The cursor must land exactly on the end, so trailing bytes make the message malformed.
    if (at != size || !isValidId(p.id) || !isValidName(p.name)) return false;
    player = std::move(p);
    return true;
}

std::vector<uint8_t> RelayProtocol::encodeMatched(uint32_t room, const Player& opponent) {
    std::vector<uint8_t> out{kMatched};
    putRoom(out, room);
    putText(out, opponent.id);
    putText(out, opponent.name);
    return out;
}

bool RelayProtocol::decodeMatched(const uint8_t* data, size_t size, uint32_t& room, Player& opponent) {
    // One kind byte and four room bytes come before the opponent's id.
    if (size < 5 || data[0] != kMatched) return false;
    size_t at = 5;
    Player p;
    if (!takeText(data, size, at, kMaxIdLength, p.id) || !takeText(data, size, at, kMaxNameLength, p.name)) return false;
    if (at != size || !isValidId(p.id) || !isValidName(p.name)) return false;
    room = takeRoom(data + 1);
    opponent = std::move(p);
    return true;
}

std::vector<uint8_t> RelayProtocol::encodeRoomClosed(uint32_t room) {
    std::vector<uint8_t> out{kRoomClosed};
    putRoom(out, room);
    return out;
}

bool RelayProtocol::decodeRoomClosed(const uint8_t* data, size_t size, uint32_t& room) {
    if (size != 5 || data[0] != kRoomClosed) return false;
    room = takeRoom(data + 1);
    return true;
}

std::vector<uint8_t> RelayProtocol::stampSender(const std::string& id, const uint8_t* message, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(1 + id.size() + size);
    putText(out, id);
    out.insert(out.end(), message, message + size);
    return out;
}

// A frame with nothing after the id is accepted with messageSize 0. On failure the message outputs
// are left alone, but sender may already have been overwritten.
bool RelayProtocol::splitForwarded(const uint8_t* data, size_t size, std::string& sender, const uint8_t*& message,
                                   size_t& messageSize) {
    size_t at = 0;
    if (!takeText(data, size, at, kMaxIdLength, sender) || !isValidId(sender)) return false;
    message = data + at;
    messageSize = size - at;
    return true;
}

bool RelayProtocol::parseAddress(const std::string& text, std::string& host, uint16_t& port) {
    // Without a colon, rfind() gives npos and substr() takes the whole text as the host.
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    if (host.empty()) return false;
    if (colon == std::string::npos) {
        port = kDefaultPort;
        return true;
    }
    const std::string digits = text.substr(colon + 1);
    // Five digits at most keep the number small enough for strtoul(); 70000 still gets through
    // here and is caught by the range check below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
    if (value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}
