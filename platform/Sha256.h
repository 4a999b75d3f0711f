#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// SHA-256 of bytes or of a file, as 64 lower-case hexadecimal digits.
class Sha256 {
public:
    Sha256();
    void Add(std::string_view bytes);
    std::string HexDigest();  // ends the hash

    static std::string Of(std::string_view bytes);
    static std::optional<std::string> OfFile(const std::filesystem::path& file);

private:
    void Block(const unsigned char* p);
    uint32_t h_[8];
    unsigned char buffer_[64];
    size_t used_ = 0;
    uint64_t length_ = 0;
};

}  // namespace platform
