/*
 * Hashes and checks passwords with libsodium's argon2id, makes random login tokens and digests
 * them. Every function that calls libsodium goes through InitSodium first; the digest uses the
 * platform's SHA-256 and does not need it. No state but that one-time start is kept between calls.
 */
#include "server/Secrets.h"

#include "platform/Sha256.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace server {
namespace {
void InitSodium() {
    static std::once_flag once;
    // When the start throws, call_once leaves the flag unset, so the next call tries again.
    // sodium_init returns 1 if the library is already running; only a negative result is a
    // failure.
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    });
}
}  // namespace

Secrets::HashCost Secrets::HashCost::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}
Secrets::HashCost Secrets::HashCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::optional<std::string> Secrets::HashPassword(const std::string& password, HashCost cost) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool Secrets::VerifyPassword(const std::string& hash, const std::string& password) {
    InitSodium();
    // libsodium reads the hash up to its ending zero, and crypto_pwhash_STRBYTES counts that zero,
    // so a text of that length or more cannot have come from HashPassword.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string Secrets::NewToken() {
    InitSodium();
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits a byte and the ending zero: 16 bytes need 33 characters.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string(hex);
}

std::string Secrets::TokenDigest(const std::string& token) { return platform::Sha256::Of(token); }

}  // namespace server
