// A small variant for property-list data: level files, settings, atlases.
// Scalars and strings are held inline; vectors, maps and byte blobs live on the heap, so a
// Value is 40 bytes and moves in O(1). Conversions between kinds never fail: they give a
// sensible number/text or an empty value.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace eng {

class Value;
class ValueMap;  // engine/base/ValueMap.h, included at the end
using ValueVector = std::vector<Value>;
using ValueData = std::vector<uint8_t>;

class Value {
public:
    enum class Type : uint8_t { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP, DATE, DATA };

    Value() noexcept : type_(Type::NONE) {}
    explicit Value(bool v) noexcept : type_(Type::BOOLEAN) { u_.b = v; }
    explicit Value(int v) noexcept : type_(Type::INTEGER) { u_.i = v; }
    explicit Value(float v) noexcept : type_(Type::FLOAT) { u_.f = v; }
    explicit Value(double v) noexcept : type_(Type::DOUBLE) { u_.d = v; }
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(std::string&& v) noexcept;
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueData& bytes);
    explicit Value(ValueData&& bytes);
    // Any other pointer would silently become a bool.
    template <class T>
    explicit Value(T*) = delete;

    // A DATE: seconds since 1970-01-01T00:00:00Z.
    static Value date(double secondsSince1970) noexcept {
        Value v;
        v.type_ = Type::DATE;
        v.u_.d = secondsSince1970;
        return v;
    }

    Value(const Value& other);
    Value(Value&& other) noexcept : type_(Type::NONE) { moveFrom(std::move(other)); }
    ~Value() { clear(); }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept {
        if (this == &other) return *this;
        if (ownsStorage())
            replaceBy(std::move(other));
        else
            moveFrom(std::move(other));  // nothing to free, and other cannot live inside a scalar
        return *this;
    }

    Value& operator=(bool v) { return *this = Value(v); }
    Value& operator=(int v) { return *this = Value(v); }
    Value& operator=(float v) { return *this = Value(v); }
    Value& operator=(double v) { return *this = Value(v); }
    Value& operator=(const char* v) { return *this = Value(v); }
    Value& operator=(const std::string& v) { return *this = Value(v); }
    Value& operator=(std::string&& v) { return *this = Value(std::move(v)); }
    Value& operator=(ValueVector&& v) { return *this = Value(std::move(v)); }
    Value& operator=(ValueMap&& v) { return *this = Value(std::move(v)); }
    template <class T>
    Value& operator=(T*) = delete;

    Type getType() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == Type::NONE; }
    bool isNumber() const noexcept {
        return type_ == Type::INTEGER || type_ == Type::FLOAT || type_ == Type::DOUBLE;
    }

    // Numbers convert to each other (float to int truncates toward zero and clamps; NaN gives
    // 0), bools are 0/1, numeric text parses its leading number ("1.2" -> 1.2, "12px" -> 12),
    // other text gives 0. asBool of text: "true"/"yes" -> true, "false"/"no" -> false, else
    // the number != 0. A DATE reads as its seconds.
    bool asBool() const noexcept;
    int asInt() const noexcept;
    float asFloat() const noexcept;
    double asDouble() const noexcept;
    // Text form: numbers in shortest round-trip form, bools "true"/"false", dates ISO 8601.
    std::string asString() const;
    // No copy: the held string, or an empty one for any other kind.
    const std::string& asStringRef() const noexcept;

    // Const access to another kind gives a shared empty container. Non-const access turns a
    // NONE value into an empty container (so a value can be built in place); on any other
    // kind it leaves the value alone and hands back a scratch container whose writes are lost.
    const ValueVector& asValueVector() const noexcept;
    ValueVector& asValueVector();
    const ValueMap& asValueMap() const noexcept;
    ValueMap& asValueMap();
    const ValueData& asData() const noexcept;
    // Seconds since 1970 for a DATE, else asDouble().
    double asDate() const noexcept { return type_ == Type::DATE ? u_.d : asDouble(); }

    // Same kind and same content (no cross-kind numeric equality: 1 != 1.0f).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    void clear() noexcept {
        if (ownsStorage()) release();
        type_ = Type::NONE;
    }
    void swap(Value& other) noexcept;

    static const Value& null() noexcept;

private:
    // Inline, as every parse, vector growth and destruction goes through them: only strings
    // and the heap containers need more than a copy of the bits.
    bool ownsStorage() const noexcept {
        return type_ == Type::STRING || type_ == Type::VECTOR || type_ == Type::MAP || type_ == Type::DATA;
    }
    void moveFrom(Value&& other) noexcept {  // expects this value's storage unused
        switch (other.type_) {
            case Type::STRING:
                new (&u_.s) std::string(std::move(other.u_.s));
                other.u_.s.~basic_string();
                break;
            case Type::BOOLEAN: u_.b = other.u_.b; break;
            case Type::INTEGER: u_.i = other.u_.i; break;
            case Type::FLOAT: u_.f = other.u_.f; break;
            case Type::DOUBLE:
            case Type::DATE: u_.d = other.u_.d; break;
            case Type::VECTOR: u_.vec = other.u_.vec; break;
            case Type::MAP: u_.map = other.u_.map; break;
            case Type::DATA: u_.data = other.u_.data; break;
            case Type::NONE: break;
        }
        type_ = other.type_;
        other.type_ = Type::NONE;
    }
    void copyFrom(const Value& other);
    void replaceBy(Value&& other) noexcept;
    void release() noexcept;

    Type type_;
    union Storage {
        bool b;
        int i;
        float f;
        double d;
        std::string s;
        ValueVector* vec;
        ValueMap* map;
        ValueData* data;
        Storage() noexcept {}
        ~Storage() {}
    } u_;
};

// Text of a kind, for messages.
const char* valueTypeName(Value::Type type) noexcept;

}  // namespace eng

#include "engine/base/ValueMap.h"  // after Value: its entries hold Values
