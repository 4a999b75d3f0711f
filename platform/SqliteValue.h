#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace platform {

// One value of a column or of a bound parameter. A database null is its own kind, never an
// empty text or a zero.
class SqliteValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqliteValue() = default;  // null
    SqliteValue(std::nullptr_t) {}
    SqliteValue(int v) : value_(static_cast<int64_t>(v)) {}
    SqliteValue(int64_t v) : value_(v) {}
    SqliteValue(double v) : value_(v) {}
    SqliteValue(std::string v) : value_(std::move(v)) {}
    SqliteValue(const char* v) : value_(std::string(v)) {}
    static SqliteValue Blob(std::string bytes);

    Type type() const { return type_ == Type::Blob ? Type::Blob : static_cast<Type>(value_.index()); }
    bool isNull() const { return value_.index() == 0; }
    // Text of the value as SQLite would print it; "" for null.
    std::string ToString() const;
    // The value as a number: integers and reals directly, a text when it is a whole decimal
    // number; 0 for null, blobs and other texts.
    int64_t ToInt64() const;
    double ToDouble() const;

    bool operator==(const SqliteValue& o) const = default;

private:
    std::variant<std::monostate, int64_t, double, std::string> value_;
    Type type_ = Type::Null;  // Blob marks a string that holds bytes
};

// One row of a query: column name to value.
using SqliteRow = std::map<std::string, SqliteValue>;

}  // namespace platform
