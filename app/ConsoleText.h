#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Text for a terminal: bytes that are not part of well-formed UTF-8 (from a file name or a file's
// contents quoted in a message), and control characters other than newline and tab, are written
// as \xHH so that the terminal shows them instead of acting on them.
inline std::string EscapeForConsole(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char byte) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) escape(byte);
            else out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // The length of the sequence this byte starts, and the range its second byte must be in
        // (which rules out overlong forms, surrogates and code points past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) length = 2;
        else if (byte == 0xE0) length = 3, low = 0xA0;
        else if (byte >= 0xE1 && byte <= 0xEC) length = 3;
        else if (byte == 0xED) length = 3, high = 0x9F;
        else if (byte >= 0xEE && byte <= 0xEF) length = 3;
        else if (byte == 0xF0) length = 4, low = 0x90;
        else if (byte >= 0xF1 && byte <= 0xF3) length = 4;
        else if (byte == 0xF4) length = 4, high = 0x8F;
        bool wellFormed = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = k == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        }
        if (!wellFormed) {
            escape(byte);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}
