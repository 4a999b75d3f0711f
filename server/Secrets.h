#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace server {

// Password hashes and login tokens (libsodium).
class Secrets {
public:
    // How hard a password hash is to compute. Interactive is the production default; tests may
    // choose the minimum so that they stay quick.
    struct HashCost {
        std::uint64_t operations;
        std::size_t memoryBytes;
        static HashCost Interactive();
        static HashCost Minimum();
    };

    // An argon2id hash in the self-describing text form (salt and cost included); nullopt
    // when the machine cannot spare the memory.
    static std::optional<std::string> HashPassword(const std::string& password, HashCost cost);
    static bool VerifyPassword(const std::string& hash, const std::string& password);

    // 128 random bits as 32 hexadecimal digits.
    static std::string NewToken();
    // What the database keeps of a token: its SHA-256, never the token itself.
    static std::string TokenDigest(const std::string& token);
};

}  // namespace server
