#pragma once

#include <string>

// Appends a text as a JSON string literal, exactly as the JSON library writes it (the quick way
// for plain printable ASCII, the library for anything else).
void AppendJsonQuoted(std::string& out, const std::string& text);
std::string JsonQuoted(const std::string& text);
