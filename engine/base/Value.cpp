/*
 * Implements a tagged union in which type_ tells which member of u_ is alive. Strings are built in
 * place inside the union, while arrays, dictionaries and data are owned through heap pointers, so
 * a copy is deep and the old content must be released before new content takes its place. The
 * scalar getters convert between numbers, booleans, dates and text, clamping where a number does
 * not fit; the container getters never convert and fall back to an empty object for another type.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <strings.h>

#include "engine/base/DateFormat.h"

namespace eng {

namespace {

// The const getters return references to these when the type does not match, so they must outlive
// any call.
const std::string kEmptyString;
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const ValueData kEmptyData;

// Casting a double outside int's range is undefined, so the limits are tested before the cast. 3e9
// gives 2147483647, and -2.9 is cut to -2.
int clampToInt(double d) noexcept {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// The spacing of floats next to FLT_MAX is 2^104, which makes 2^103 the half step. NaN fails both
// comparisons and passes through the cast as NaN.
float clampToFloat(double d) noexcept {
    // Doubles below FLT_MAX + half an ulp still round to FLT_MAX; beyond that is infinity.
    const double kOverflow = double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Leading number of a text, like strtod but locale-free: skips blanks and one '+'.
// Returns false (and 0) when the text does not start with a number.
bool leadingNumber(const std::string& s, double& out) noexcept {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    // from_chars accepts a leading minus but no plus.
    if (p < end && *p == '+') ++p;
    // Reads as far as the number goes and ignores the rest, so "12.9kg" gives 12.9.
    auto r = std::from_chars(p, end, out);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: strtod gives the signed infinity or zero.
        out = std::strtod(std::string(p, r.ptr).c_str(), nullptr);
        return true;
    }
    if (r.ec != std::errc()) {
        // from_chars leaves out unset on failure. asInt and asDouble ignore the return value and
        // rely on this 0.
        out = 0;
        return false;
    }
    return true;
}

bool textIs(const std::string& s, const char* word) noexcept { return strcasecmp(s.c_str(), word) == 0; }

// The shorter of plain and exponent notation wins: 0.1f gives "0.1", while 100000.0 gives "1e+05".
template <class T>
std::string shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// A null pointer becomes an empty string. Placement new is needed because the union does not
// construct its string member.
Value::Value(const char* v) : type_(Type::STRING) { new (&u_.s) std::string(v ? v : ""); }
Value::Value(const std::string& v) : type_(Type::STRING) { new (&u_.s) std::string(v); }
Value::Value(std::string&& v) noexcept : type_(Type::STRING) { new (&u_.s) std::string(std::move(v)); }
Value::Value(const ValueVector& v) : type_(Type::VECTOR) { u_.vec = new ValueVector(v); }
Value::Value(ValueVector&& v) : type_(Type::VECTOR) { u_.vec = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : type_(Type::MAP) { u_.map = new ValueMap(v); }
Value::Value(ValueMap&& v) : type_(Type::MAP) { u_.map = new ValueMap(std::move(v)); }
Value::Value(const ValueData& bytes) : type_(Type::DATA) { u_.data = new ValueData(bytes); }
Value::Value(ValueData&& bytes) : type_(Type::DATA) { u_.data = new ValueData(std::move(bytes)); }

Value::Value(const Value& other) : type_(Type::NONE) { copyFrom(other); }

// In v = v.asValueVector()[0] the source is owned by the target, and clearing first would destroy
// it. The copy is also the step that can throw, and at that point this value is still unchanged.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);  // copy first: other may live inside this value
        clear();
        moveFrom(std::move(copy));
    }
    return *this;
}

void Value::replaceBy(Value&& other) noexcept {
    Value taken(std::move(other));  // other may live inside this value
    clear();
    moveFrom(std::move(taken));
}

// Overwrites u_ without releasing it, so this value must own nothing when called. type_ is set
// last, so a failed allocation does not leave a tag for content that was never made.
void Value::copyFrom(const Value& other) {
    switch (other.type_) {
        case Type::STRING: new (&u_.s) std::string(other.u_.s); break;
        case Type::VECTOR: u_.vec = new ValueVector(*other.u_.vec); break;
        case Type::MAP: u_.map = new ValueMap(*other.u_.map); break;
        case Type::DATA: u_.data = new ValueData(*other.u_.data); break;
        case Type::BOOLEAN: u_.b = other.u_.b; break;
        case Type::INTEGER: u_.i = other.u_.i; break;
        case Type::FLOAT: u_.f = other.u_.f; break;
        case Type::DOUBLE:
        case Type::DATE: u_.d = other.u_.d; break;
        case Type::NONE: break;
    }
    type_ = other.type_;
}

// Frees the content but leaves type_ as it was, so the caller must reset the type or be ending the
// value; a second call would free twice. Deleting a container destroys its children in turn.
void Value::release() noexcept {
    switch (type_) {
        case Type::STRING: u_.s.~basic_string(); break;
        case Type::VECTOR: delete u_.vec; break;
        case Type::MAP: delete u_.map; break;
        case Type::DATA: delete u_.data; break;
        default: break;
    }
}

void Value::swap(Value& other) noexcept {
    Value tmp(std::move(other));
    other.moveFrom(std::move(*this));
    moveFrom(std::move(tmp));
}

const Value& Value::null() noexcept {
    static const Value kNull;
    return kNull;
}

// Text counts as true for "true" or "yes" in any letter case, or for a leading number other than
// zero: "Yes" and "2" are true, "no" and "0" are false. NONE and containers are false.
bool Value::asBool() const noexcept {
    switch (type_) {
        case Type::BOOLEAN: return u_.b;
        case Type::INTEGER: return u_.i != 0;
        case Type::FLOAT: return u_.f != 0.0f;
        case Type::DOUBLE:
        case Type::DATE: return u_.d != 0.0;
        case Type::STRING: {
            if (textIs(u_.s, "true") || textIs(u_.s, "yes")) return true;
            double d;
            return leadingNumber(u_.s, d) && d != 0.0;
        }
        default: return false;
    }
}

int Value::asInt() const noexcept {
    switch (type_) {
        case Type::BOOLEAN: return u_.b ? 1 : 0;
        case Type::INTEGER: return u_.i;
        case Type::FLOAT: return clampToInt(u_.f);
        case Type::DOUBLE:
        case Type::DATE: return clampToInt(u_.d);
        case Type::STRING: {
            double d;
            // A double holds every int exactly, so "2147483647" survives the detour, and
            // "3000000000" is clamped to it.
            leadingNumber(u_.s, d);
            return clampToInt(d);
        }
        default: return 0;
    }
}

float Value::asFloat() const noexcept {
    switch (type_) {
        case Type::FLOAT: return u_.f;
        case Type::DOUBLE:
        case Type::DATE: return clampToFloat(u_.d);
        case Type::STRING: {
            // Parse as float directly so "0.1" gives the nearest float, not a double rounded twice.
            const char* p = u_.s.data();
            const char* end = p + u_.s.size();
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
            if (p < end && *p == '+') ++p;
            float f;
            auto r = std::from_chars(p, end, f);
            // Text without a number and numbers outside float's range both fail here; the second
            // parse as double turns them into 0, a signed infinity or a value rounded towards
            // zero.
            if (r.ec == std::errc()) return f;
            double d;
            leadingNumber(u_.s, d);
            return clampToFloat(d);
        }
        // Integers above 2^24 may be rounded: 16777217 gives 16777216.
        default: return static_cast<float>(asInt());
    }
}

double Value::asDouble() const noexcept {
    switch (type_) {
        // Widening is exact, so 0.1f shows the float's own error, about 0.1000000015.
        case Type::FLOAT: return u_.f;
        case Type::DOUBLE:
        case Type::DATE: return u_.d;
        case Type::STRING: {
            double d;
            leadingNumber(u_.s, d);
            return d;
        }
        default: return asInt();
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::STRING: return u_.s;
        case Type::BOOLEAN: return u_.b ? "true" : "false";
        case Type::INTEGER: return std::to_string(u_.i);
        case Type::FLOAT: return shortest(u_.f);
        case Type::DOUBLE: return shortest(u_.d);
        case Type::DATE: return formatIsoDate(u_.d);
        // NONE, arrays, dictionaries and data have no text form here and give an empty string.
        default: return std::string();
    }
}

// Does not convert: an INTEGER 5 gives the empty string here, but "5" from asString.
const std::string& Value::asStringRef() const noexcept { return type_ == Type::STRING ? u_.s : kEmptyString; }

const ValueVector& Value::asValueVector() const noexcept { return type_ == Type::VECTOR ? *u_.vec : kEmptyVector; }

// A NONE value turns into an empty array in place, so it can be filled through the reference. For
// another type the caller gets a scratch array: what is put there does not reach this value, and
// the next such call on the same thread clears it.
ValueVector& Value::asValueVector() {
    if (type_ == Type::NONE) {
        u_.vec = new ValueVector();
        type_ = Type::VECTOR;
    }
    if (type_ == Type::VECTOR) return *u_.vec;
    thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

const ValueMap& Value::asValueMap() const noexcept { return type_ == Type::MAP ? *u_.map : kEmptyMap; }

ValueMap& Value::asValueMap() {
    if (type_ == Type::NONE) {
        u_.map = new ValueMap();
        // Set after the allocation, so if new throws the value is still a valid NONE.
        type_ = Type::MAP;
    }
    if (type_ == Type::MAP) return *u_.map;
    thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const ValueData& Value::asData() const noexcept { return type_ == Type::DATA ? *u_.data : kEmptyData; }

// Types must match first, so INTEGER 1 and DOUBLE 1.0 differ. Containers compare element by
// element through this same operator. A NaN is unequal even to itself, so UserDefault::set treats
// storing it again as a change.
bool Value::operator==(const Value& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BOOLEAN: return u_.b == other.u_.b;
        case Type::INTEGER: return u_.i == other.u_.i;
        case Type::FLOAT: return u_.f == other.u_.f;
        case Type::DOUBLE:
        case Type::DATE: return u_.d == other.u_.d;
        case Type::STRING: return u_.s == other.u_.s;
        case Type::VECTOR: return *u_.vec == *other.u_.vec;
        case Type::MAP: return *u_.map == *other.u_.map;
        case Type::DATA: return *u_.data == *other.u_.data;
    }
    return false;
}

const char* valueTypeName(Value::Type type) noexcept {
    switch (type) {
        case Value::Type::NONE: return "none";
        case Value::Type::BOOLEAN: return "boolean";
        case Value::Type::INTEGER: return "integer";
        case Value::Type::FLOAT: return "float";
        case Value::Type::DOUBLE: return "double";
        case Value::Type::STRING: return "string";
        case Value::Type::VECTOR: return "array";
        case Value::Type::MAP: return "dictionary";
        case Value::Type::DATE: return "date";
        case Value::Type::DATA: return "data";
    }
    return "?";
}

}  // namespace eng
