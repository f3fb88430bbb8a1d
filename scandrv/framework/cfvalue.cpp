/*
 * Each value carries a tag, type_, that says which payload field counts; accessors check it first,
 * so a call on the wrong type gives a default, an empty result or null. Booleans share int_ with
 * integers. Arrays and dictionaries hold their children by value, so copying, comparing and
 * describing a value walk its whole tree. Reads by reference fall back to shared constants, while
 * append and set can turn a null value into a container.
 */
#include "cfvalue.h"

#include <cmath>
#include <cstdio>

namespace {
// These constants outlive the calls that return them, so a failed lookup can hand back a reference
// without pointing at a dead temporary.
const CFValue kNull;
const std::string kEmpty;
const CFValue::Bytes kNoBytes;
const CFValue::ArrayItems kNoItems;
const CFValue::DictItems kNoEntries;

// Appends to the caller's text. The loop variable is unsigned so that bytes from 0x80 up, as in
// UTF-8, do not count as negative and fall under the control-character test; they pass through
// unchanged. A newline becomes the four characters \x0a.
void quote(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}
}  // namespace

CFValue CFValue::data(Bytes bytes) {
    CFValue v;
    v.type_ = Type::Data;
    v.data_ = std::move(bytes);
    return v;
}

CFValue CFValue::data(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    // A null pointer counts as zero bytes whatever n says, giving an empty data value.
    return data(Bytes(b, b + (p ? n : 0)));
}

CFValue CFValue::array(ArrayItems items) {
    CFValue v;
    v.type_ = Type::Array;
    v.array_ = std::move(items);
    return v;
}

CFValue CFValue::dictionary() {
    CFValue v;
    v.type_ = Type::Dictionary;
    return v;
}

int64_t CFValue::toInt(int64_t def) const {
    switch (type_) {
    case Type::Boolean:
    case Type::Integer: return int_;
    case Type::Real:
        if (!std::isfinite(real_)) return def;
        // Casting a double outside the int64_t range is undefined, so values are clamped a little
        // inside the limit of about 9.223e18: 9.21e18 already gives INT64_MAX. Smaller values lose
        // their fraction, so -2.7 gives -2.
        if (real_ >= 9.2e18) return INT64_MAX;
        if (real_ <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(real_);
    default: return def;
    }
}

double CFValue::toReal(double def) const {
    switch (type_) {
    case Type::Boolean:
    case Type::Integer: return static_cast<double>(int_);
    case Type::Real: return real_;
    default: return def;
    }
}

bool CFValue::toBool(bool def) const {
    switch (type_) {
    case Type::Boolean:
    case Type::Integer: return int_ != 0;
    case Type::Real: return real_ != 0;
    default: return def;
    }
}

const std::string& CFValue::toString() const { return type_ == Type::String ? str_ : kEmpty; }
const CFValue::Bytes& CFValue::toData() const { return type_ == Type::Data ? data_ : kNoBytes; }

size_t CFValue::size() const {
    if (type_ == Type::Array) return array_.size();
    if (type_ == Type::Dictionary) return dict_.size();
    return 0;
}

const CFValue& CFValue::at(size_t i) const {
    if (type_ != Type::Array || i >= array_.size()) return kNull;
    return array_[i];
}

// The pointer goes stale once an append makes the array reallocate.
CFValue* CFValue::atMutable(size_t i) {
    if (type_ != Type::Array || i >= array_.size()) return nullptr;
    return &array_[i];
}

// A value that is neither null nor an array stays as it was.
void CFValue::append(CFValue v) {
    if (type_ == Type::Null) type_ = Type::Array;
    if (type_ == Type::Array) array_.push_back(std::move(v));
}

const CFValue::ArrayItems& CFValue::items() const { return type_ == Type::Array ? array_ : kNoItems; }

// A linear search in insertion order. The pointer refers into dict_, so adding or removing entries
// can invalidate it.
const CFValue* CFValue::find(const std::string& key) const {
    if (type_ != Type::Dictionary) return nullptr;
    for (const auto& e : dict_)
        if (e.first == key) return &e.second;
    return nullptr;
}

CFValue* CFValue::find(const std::string& key) {
    if (type_ != Type::Dictionary) return nullptr;
    for (auto& e : dict_)
        if (e.first == key) return &e.second;
    return nullptr;
}

const CFValue& CFValue::operator[](const std::string& key) const {
    const CFValue* v = find(key);
    return v ? *v : kNull;
}

void CFValue::set(const std::string& key, CFValue v) {
    if (type_ == Type::Null) type_ = Type::Dictionary;
    if (type_ != Type::Dictionary) return;
    // Replacing in place keeps the key's position and keeps keys unique, which operator== relies
    // on.
    if (CFValue* old = find(key)) {
        *old = std::move(v);
        return;
    }
    dict_.emplace_back(key, std::move(v));
}

bool CFValue::remove(const std::string& key) {
    if (type_ != Type::Dictionary) return false;
    for (auto it = dict_.begin(); it != dict_.end(); ++it) {
        if (it->first == key) {
            dict_.erase(it);
            return true;
        }
    }
    return false;
}

const CFValue::DictItems& CFValue::entries() const { return type_ == Type::Dictionary ? dict_ : kNoEntries; }

bool CFValue::operator==(const CFValue& o) const {
    if (isNumber() && o.isNumber()) {
        // Two integers are compared exactly, because doubles merge neighbours above 2^53. Mixed
        // pairs go through double, so 3 equals 3.0; a boolean is not a number here, so true
        // differs from 1.
        if (type_ == Type::Integer && o.type_ == Type::Integer) return int_ == o.int_;
        return toReal() == o.toReal();
    }
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Boolean: return int_ == o.int_;
    case Type::String: return str_ == o.str_;
    case Type::Data: return data_ == o.data_;
    case Type::Array: return array_ == o.array_;
    case Type::Dictionary: {
        // Equal sizes and unique keys make a one-way lookup enough, and insertion order does not
        // matter.
        if (dict_.size() != o.dict_.size()) return false;
        for (const auto& e : dict_) {
            const CFValue* other = o.find(e.first);
            if (!other || !(*other == e.second)) return false;
        }
        return true;
    }
    default: return false;
    }
}

std::string CFValue::description() const {
    std::string out;
    char buf[64];
    switch (type_) {
    case Type::Null: out = "null"; break;
    case Type::Boolean: out = int_ ? "true" : "false"; break;
    case Type::Integer: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(int_)); out = buf; break;
    // Seventeen significant digits identify a double exactly, so 0.1 prints as
    // 0.10000000000000001.
    case Type::Real: std::snprintf(buf, sizeof buf, "%.17g", real_); out = buf; break;
    case Type::String: quote(out, str_); break;
    case Type::Data: std::snprintf(buf, sizeof buf, "<data %zu bytes>", data_.size()); out = buf; break;
    case Type::Array:
        out = "(";
        for (size_t i = 0; i < array_.size(); ++i) {
            if (i) out += ", ";
            out += array_[i].description();
        }
        out += ")";
        break;
    case Type::Dictionary:
        out = "{";
        for (size_t i = 0; i < dict_.size(); ++i) {
            if (i) out += "; ";
            quote(out, dict_[i].first);
            out += " = ";
            out += dict_[i].second.description();
        }
        out += "}";
        break;
    }
    return out;
}
