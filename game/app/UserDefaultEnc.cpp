/*
 * Stores typed values as Base64 text in the engine's key-value store and reads them back. Typed
 * writes format their value and end in setStringForKey, which encodes it. Reads start in
 * readDecoded, which settles whether there is usable text at all; the numeric getters then parse
 * it strictly and fall back to the caller's default. The set of reported keys links the two sides:
 * a bad read adds its key, a write removes it.
 */
#include "game/app/UserDefaultEnc.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace {

// A character's position is its six-bit value: 'A' is 0, 'a' 26, '0' 52 and '/' 63.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Alphabet byte -> six-bit value; every other byte -> -1.
const signed char* decodeTable() {
    // Filled once, on the first call. "=" keeps -1, which is how padding ends the decoding loop.
    static const auto table = [] {
        struct Table { signed char v[256]; } t{};
        for (int i = 0; i < 256; ++i) t.v[i] = -1;
        for (int i = 0; i < 64; ++i) t.v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    return table.v;
}

// Keys already reported as unreadable, so a value read every frame logs only once.
std::set<std::string>& reportedKeys() {
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

UserDefaultEnc* UserDefaultEnc::getInstance() {
    // init() runs once, before the pointer is handed out.
    static UserDefaultEnc* instance = [] {
        auto* store = new UserDefaultEnc();
        store->init();
        return store;
    }();
    return instance;
}

// --- Encoding ---

std::string UserDefaultEnc::base64_encode(const std::string& text) { return eng::Base64::encode(text); }

// Collects six bits per character and emits a byte once eight are there. For "MQ==", M is 12 and Q
// is 16: 12 * 64 + 16 = 784 holds 12 bits, and 784 >> 4 = 49 is the character "1". The first "="
// stops the loop and the four spare bits are dropped.
std::string UserDefaultEnc::base64_decode(const std::string& text) {
    const signed char* table = decodeTable();
    std::string out;
    unsigned int bits = 0;
    int bitCount = 0;
    for (unsigned char c : text) {
        int v = table[c];
        if (v < 0) break;
        // The mask only bounds the buffer: at most 12 bits are pending here, and older ones have
        // been emitted already.
        bits = ((bits << 6) | static_cast<unsigned int>(v)) & 0xffffff;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<char>((bits >> bitCount) & 0xff));
        }
    }
    return out;
}

// Nothing after the first "=" is checked. "MQ==" passes; "M-==" fails at the "-". An empty string
// passes too, so readDecoded tests for that first.
bool UserDefaultEnc::isWellFormed(const std::string& stored) {
    const signed char* table = decodeTable();
    size_t body = 0;
    while (body < stored.size() && table[static_cast<unsigned char>(stored[body])] >= 0) ++body;
    // A lone last character is fine: its six bits are dropped, the bytes before it stand.
    return body == stored.size() || stored[body] == '=';
}

std::string UserDefaultEnc::encryptedData(const std::string& text) { return base64_encode(text); }
std::string UserDefaultEnc::decryptedData(const std::string& text) { return base64_decode(text); }

bool UserDefaultEnc::to_bool(const std::string& text) { return text != "0"; }

// On failure out is left untouched, here and in parseNumber.
bool UserDefaultEnc::parseInteger(const std::string& text, long long& out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an older ERANGE would make a good
    // value fail.
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    // The int limits are tested apart because long long is wider: "2147483648" converts without
    // error and is refused here. "12.5" is refused for its unread tail.
    if (end == begin || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = v;
    return true;
}

bool UserDefaultEnc::parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    // strtod also reads hex, "inf" and "nan"; none of them is a stored decimal.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // The character filter lets "1e999" through; strtod turns it into infinity, which is refused
    // here.
    if (end == begin || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// --- Writes ---

void UserDefaultEnc::setStringForKey(const std::string& key, const std::string& value) {
    eng::UserDefault::getInstance().setStringForKey(key, encryptedData(value));
    // With the key forgotten, a later bad value under it is logged again.
    clearReport(key);
}

void UserDefaultEnc::setIntegerForKey(const std::string& key, int value) {
    // The longest int, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    setStringForKey(key, text);
}

void UserDefaultEnc::setBoolForKey(const std::string& key, bool value) {
    setIntegerForKey(key, value ? 1 : 0);
}

void UserDefaultEnc::setFloatForKey(const std::string& key, float value) {
    // "%f" of a huge float is long; 64 covers FLT_MAX with six decimals.
    char text[64];
    // Six decimals are kept, so 0.0000004 is stored as "0.000000" and reads back as 0.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    setStringForKey(key, text);
}

// --- Reads ---

bool UserDefaultEnc::hasKey(const std::string& key) { return eng::UserDefault::getInstance().hasKey(key); }

bool UserDefaultEnc::readDecoded(const std::string& key, std::string& text) {
    std::string stored = eng::UserDefault::getInstance().getStringForKey(key, std::string());
    // An empty stored text counts as absent and is not logged, whereas hasKey asks the store
    // itself.
    if (stored.empty()) return false;
    if (!isWellFormed(stored)) {
        reportBad(key, "is not Base64");
        return false;
    }
    text = decryptedData(stored);
    return true;
}

std::string UserDefaultEnc::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::string text;
    if (!readDecoded(key, text)) return defaultValue;
    return text;
}

int UserDefaultEnc::getIntegerForKey(const std::string& key, int defaultValue) {
    std::string text;
    if (!readDecoded(key, text)) return defaultValue;
    long long whole = 0;
    // Tried first because it covers whatever setIntegerForKey writes; the decimal route below is
    // the fallback.
    if (parseInteger(text, whole)) return static_cast<int>(whole);
    // A float written under an integer key reads as its integer part, as before.
    double number = 0.0;
    // Casting a double outside the int range is undefined, hence the limits. The cast cuts towards
    // zero, so they lie one beyond each end: 2147483647.9 still gives 2147483647, while 2147483648
    // is refused.
    if (parseNumber(text, number) && number > INT_MIN - 1.0 && number < INT_MAX + 1.0) {
        return static_cast<int>(number);
    }
    reportBad(key, "does not hold an integer");
    return defaultValue;
}

float UserDefaultEnc::getFloatForKey(const std::string& key, float defaultValue) {
    std::string text;
    if (!readDecoded(key, text)) return defaultValue;
    double number = 0.0;
    // Narrowing a double beyond float's range is undefined, so larger magnitudes are reported and
    // give the default.
    if (parseNumber(text, number) && std::fabs(number) <= 3.402823466e38) return static_cast<float>(number);
    reportBad(key, "does not hold a number");
    return defaultValue;
}

bool UserDefaultEnc::getBoolForKey(const std::string& key, bool defaultValue) {
    std::string text;
    if (!readDecoded(key, text)) return defaultValue;
    double number = 0.0;
    // The parsed number only proves the text is numeric; the answer comes from the text. "2" is
    // true, and so is "0.000000", as setFloatForKey would write it.
    if (parseNumber(text, number)) return to_bool(text);
    reportBad(key, "does not hold 0 or 1");
    return defaultValue;
}

void UserDefaultEnc::reportBad(const std::string& key, const char* why) {
    // insert reports false in second when the key was already there, which ends repeated reports.
    if (!reportedKeys().insert(key).second) return;
    eng::logTagged("UserDefaultEnc", "stored value of \"%s\" %s; reading its default", key.c_str(), why);
}

void UserDefaultEnc::clearReport(const std::string& key) { reportedKeys().erase(key); }
