// The encoded settings store: every value lives in the engine's plain key-value store under
// the caller's key, as Base64 of its text form ("%i" for integers and bools, "%f" for floats),
// so the store file shows no plain numbers. Read such keys back only through this class: the
// plain store hands out the Base64 text.
//
// A stored value that is not Base64 (a bad character before any "=" padding) or that decodes
// to a non-number where a number is expected reads as the given default (0 / 0.0 / false / ""
// when none is given) and is reported once per key. A bad value is never rewritten here; the
// next write of that key replaces it.
#pragma once

#include <string>

#include "engine/scene/Node.h"

class UserDefaultEnc : public eng::Node {
public:
    // Made on first use, never destroyed.
    static UserDefaultEnc* getInstance();

    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);

    std::string getStringForKey(const std::string& key) { return getStringForKey(key, std::string()); }
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    int getIntegerForKey(const std::string& key) { return getIntegerForKey(key, 0); }
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key) { return getFloatForKey(key, 0.0f); }
    float getFloatForKey(const std::string& key, float defaultValue);
    bool getBoolForKey(const std::string& key) { return getBoolForKey(key, false); }
    bool getBoolForKey(const std::string& key, bool defaultValue);

    // True when a value is stored under key (in any form).
    bool hasKey(const std::string& key);

    // false only for exactly "0".
    static bool to_bool(const std::string& text);
    static std::string encryptedData(const std::string& text);
    static std::string decryptedData(const std::string& text);
    // Standard alphabet, "=" padding; decoding stops at the first byte outside the alphabet.
    static std::string base64_encode(const std::string& text);
    static std::string base64_decode(const std::string& text);
    // Whether decryptedData would see a proper Base64 body: alphabet bytes up to the end or
    // up to the first "=". Leftover bits at the end (a lone final character) are dropped.
    static bool isWellFormed(const std::string& stored);

    // Strict number parsing used by the typed reads: the whole text must be one number.
    // parseInteger takes a whole number in the int range; parseNumber any finite decimal
    // number. An integer read of a decimal number gives its integer part.
    static bool parseInteger(const std::string& text, long long& out);
    static bool parseNumber(const std::string& text, double& out);

private:
    UserDefaultEnc() = default;
    // Decoded text of key, or false when absent (no log) or not Base64 (logged once).
    bool readDecoded(const std::string& key, std::string& text);
    void reportBad(const std::string& key, const char* why);
    void clearReport(const std::string& key);
};
