#pragma once

#include <string>
#include <string_view>

// What records and logs keep in place of a token or password: nothing of the secret itself,
// only whether there was one ("" stays "").
inline std::string MaskedSecret(std::string_view secret) { return secret.empty() ? std::string() : "<hidden>"; }
