/*
 * Writes a text as a JSON string literal, copying it unchanged between quotes when no character
 * needs escaping.
 */
#include "telemetry/JsonQuote.h"

#include <nlohmann/json.hpp>

#include <algorithm>

void AppendJsonQuoted(std::string& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        // dump throws on text that is not valid UTF-8; out is then left unchanged.
        out += nlohmann::json(text).dump();
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

std::string JsonQuoted(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonQuoted(out, text);
    return out;
}
