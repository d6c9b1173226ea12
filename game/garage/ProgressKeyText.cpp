/*
 * Turns a key name and a value, both given as text, into a typed write to one of two stores. The
 * name is matched against the patterns of the progress table, and the row found decides both how
 * the value is parsed and whether it goes to UserDefaultEnc or to the plain eng::UserDefault.
 * store() runs check() first and returns before any write when it fails, so the same parses
 * repeated afterwards have already succeeded once.
 */
#include "game/garage/ProgressKeyText.h"

#include <cmath>
#include <limits>

#include "engine/base/UserDefault.h"
#include "game/app/UserDefaultEnc.h"

namespace {

using Type = PlayerProgress::Type;

// Whether name is pattern with each "%i" replaced by a (possibly negative) whole number.
bool matches(const char* pattern, const std::string& name, size_t at = 0) {
    for (; *pattern; ++pattern) {
        if (pattern[0] == '%' && pattern[1] == 'i') {
            // digits marks the first digit after an optional minus sign. When no digit follows,
            // the loop below has no stop to try, so "A-" and "A--" both fail against "A-%i".
            size_t end = at;
            if (end < name.size() && name[end] == '-') ++end;
            const size_t digits = end;
            while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
            // Any split of the digits may be the one; try each, shortest first.
            for (size_t stop = digits + 1; stop <= end; ++stop)
                if (matches(pattern + 2, name, stop)) return true;
            return false;
        }
        if (at >= name.size() || name[at] != *pattern) return false;
        ++at;
    }
    // The name must be used up together with the pattern: "A-3x" fails against "A-%i" because at
    // is 3 and the size is 4.
    return at == name.size();
}

const char* typeName(Type type) {
    switch (type) {
        case Type::Bool: return "a bool (true, false, 1 or 0)";
        case Type::Integer: return "an integer";
        case Type::Float:
        case Type::Double: return "a number";
        case Type::Text: return "text";
    }
    return "a value";
}

// Only these four exact spellings are read. Anything else, such as "TRUE" or an empty text,
// returns false and leaves out as it was.
bool parseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0") out = false;
    else return false;
    return true;
}

}  // namespace

const PlayerProgress::KeyInfo* ProgressKeyText::find(const std::string& name) {
    // Rows are tried in table order, so a name that fits two patterns takes its type and store
    // from the earlier one.
    for (const PlayerProgress::KeyInfo& row : PlayerProgress::table())
        if (matches(row.pattern, name)) return &row;
    return nullptr;
}

bool ProgressKeyText::check(const std::string& name, const std::string& value, std::string& error) {
    const PlayerProgress::KeyInfo* row = find(name);
    if (!row) {
        error = "unknown progress key '" + name + "'";
        return false;
    }
    bool flag = false;
    long long whole = 0;
    double number = 0.0;
    bool ok = true;
    switch (row->type) {
        case Type::Bool: ok = parseBool(value, flag); break;
        // A value with a point is refused whatever parseInteger() makes of it, so "3.0" does not
        // pass as an integer.
        case Type::Integer: ok = UserDefaultEnc::parseInteger(value, whole) && value.find('.') == std::string::npos; break;
        case Type::Float:
            // Keeps the narrowing to float in store() within range. Infinity and NaN fail this
            // comparison too.
            ok = UserDefaultEnc::parseNumber(value, number) && std::fabs(number) <= std::numeric_limits<float>::max();
            break;
        case Type::Double: ok = UserDefaultEnc::parseNumber(value, number); break;
        case Type::Text: break;
    }
    if (!ok) error = "progress key '" + name + "' takes " + typeName(row->type) + ", not '" + value + "'";
    return ok;
}

bool ProgressKeyText::store(const std::string& name, const std::string& value, std::string& error) {
    if (!check(name, value, error)) return false;
    // check() has already found a row for this name, so find() cannot return null here.
    const PlayerProgress::KeyInfo* row = find(name);
    const bool encoded = row->store == PlayerProgress::Store::Encoded;
    UserDefaultEnc* enc = UserDefaultEnc::getInstance();
    eng::UserDefault* plain = &eng::UserDefault::getInstance();
    bool flag = false;
    long long whole = 0;
    double number = 0.0;
    switch (row->type) {
        case Type::Bool:
            parseBool(value, flag);
            if (encoded) enc->setBoolForKey(name, flag);
            else plain->setBoolForKey(name, flag);
            break;
        case Type::Integer:
            UserDefaultEnc::parseInteger(value, whole);
            if (encoded) enc->setIntegerForKey(name, static_cast<int>(whole));
            else plain->setIntegerForKey(name, static_cast<int>(whole));
            break;
        case Type::Float:
            UserDefaultEnc::parseNumber(value, number);
            if (encoded) enc->setFloatForKey(name, static_cast<float>(number));
            else plain->setFloatForKey(name, static_cast<float>(number));
            break;
        case Type::Double:
            UserDefaultEnc::parseNumber(value, number);
            if (encoded) enc->setFloatForKey(name, static_cast<float>(number));
            else plain->setDoubleForKey(name, number);
            break;
        case Type::Text:
            if (encoded) enc->setStringForKey(name, value);
            else plain->setStringForKey(name, value);
            break;
    }
    return true;
}
