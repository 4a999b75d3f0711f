/*
 * Converts a stored value to text or a number, choosing the conversion by the variant's index: 1
 * integer, 2 real, 3 string. These positions follow the order of Type, which lets type() cast the
 * index directly. Bytes share the string alternative with text, and only type_ tells them apart.
 * No conversion reports an error: what cannot be converted becomes an empty string or zero.
 */
#include "platform/SqliteValue.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace platform {

SqliteValue SqliteValue::Blob(std::string bytes) {
    SqliteValue v(std::move(bytes));
    v.type_ = Type::Blob;
    return v;
}

std::string SqliteValue::ToString() const {
    switch (value_.index()) {
        case 1: return std::to_string(std::get<int64_t>(value_));
        case 2: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.15g", std::get<double>(value_));
            return buffer;
        }
        case 3: return std::get<std::string>(value_);
        default: return "";
    }
}

int64_t SqliteValue::ToInt64() const {
    switch (value_.index()) {
        case 1: return std::get<int64_t>(value_);
        case 2: return static_cast<int64_t>(std::get<double>(value_));
        case 3: {
            if (type_ == Type::Blob) return 0;
            const std::string& s = std::get<std::string>(value_);
            int64_t out = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            // The number must use up the whole text: "42" gives 42, while "42.5", "42 " and a
            // number beyond 64 bits give 0.
            if (ec != std::errc() || end != s.data() + s.size()) return 0;
            return out;
        }
        default: return 0;
    }
}

double SqliteValue::ToDouble() const {
    switch (value_.index()) {
        case 1: return static_cast<double>(std::get<int64_t>(value_));
        case 2: return std::get<double>(value_);
        case 3: {
            if (type_ == Type::Blob) return 0;
            const std::string& s = std::get<std::string>(value_);
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            return (end && *end == '\0' && !s.empty()) ? d : 0.0;
        }
        default: return 0.0;
    }
}

}  // namespace platform
