// A small variant for property-list data: level files, settings, atlases.
// Scalars and strings are held inline; vectors, maps and byte blobs live on the heap, so a
// Value is 40 bytes and moves in O(1). Conversions between kinds never fail: they give a
// sensible number/text or an empty value.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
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
    Value(Value&& other) noexcept;
    ~Value() { clear(); }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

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

    void clear() noexcept;
    void swap(Value& other) noexcept;

    static const Value& null() noexcept;

private:
    void copyFrom(const Value& other);
    void moveFrom(Value&& other) noexcept;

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
