#pragma once
// A copied value type in the manner of CoreFoundation's property-list objects: null,
// boolean, integer, real, string, data, array and dictionary. Dictionaries keep their
// keys in insertion order; an integer equals a real of the same numeric value.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CFValue {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Array, Dictionary };
    using Bytes = std::vector<uint8_t>;
    using ArrayItems = std::vector<CFValue>;
    using DictItems = std::vector<std::pair<std::string, CFValue>>;

    CFValue() = default;
    CFValue(bool v) : type_(Type::Boolean), int_(v ? 1 : 0) {}
    CFValue(int v) : type_(Type::Integer), int_(v) {}
    CFValue(unsigned v) : type_(Type::Integer), int_(v) {}
    CFValue(long v) : type_(Type::Integer), int_(v) {}
    CFValue(unsigned long v) : type_(Type::Integer), int_(static_cast<int64_t>(v)) {}
    CFValue(long long v) : type_(Type::Integer), int_(v) {}
    CFValue(unsigned long long v) : type_(Type::Integer), int_(static_cast<int64_t>(v)) {}
    CFValue(double v) : type_(Type::Real), real_(v) {}
    CFValue(const char* s) : type_(Type::String), str_(s ? s : "") {}
    CFValue(std::string s) : type_(Type::String), str_(std::move(s)) {}

    static CFValue data(Bytes bytes);
    static CFValue data(const void* p, size_t n);
    static CFValue array(ArrayItems items = {});
    static CFValue dictionary();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Boolean; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isString() const { return type_ == Type::String; }
    bool isData() const { return type_ == Type::Data; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDict() const { return type_ == Type::Dictionary; }

    // Conversions: numbers and booleans convert among themselves; anything else gives `def`.
    int64_t toInt(int64_t def = 0) const;
    double toReal(double def = 0) const;
    bool toBool(bool def = false) const;
    // The string's text; "" for anything else.
    const std::string& toString() const;
    const Bytes& toData() const;

    // Arrays (an empty list for any other type).
    size_t size() const;  // elements of an array, entries of a dictionary, else 0
    const CFValue& at(size_t i) const;  // null value when out of range or not an array
    CFValue* atMutable(size_t i);
    void append(CFValue v);  // turns a null value into an array
    const ArrayItems& items() const;

    // Dictionaries.
    const CFValue* find(const std::string& key) const;
    CFValue* find(const std::string& key);
    const CFValue& operator[](const std::string& key) const;  // null value when missing
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    void set(const std::string& key, CFValue v);  // turns a null value into a dictionary
    bool remove(const std::string& key);
    const DictItems& entries() const;

    bool operator==(const CFValue& o) const;
    bool operator!=(const CFValue& o) const { return !(*this == o); }

    // A readable one-line text of the value, for the log.
    std::string description() const;

private:
    Type type_ = Type::Null;
    int64_t int_ = 0;
    double real_ = 0;
    std::string str_;
    Bytes data_;
    ArrayItems array_;
    DictItems dict_;
};
