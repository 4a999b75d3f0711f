/*
 * Gives fuzz targets a text view of their raw input and a check that prints the failed condition
 * with its place, then aborts. Unlike assert, the check stays active when NDEBUG is defined.
 */
#pragma once

// Shared bits of the fuzz harnesses.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <algorithm>
#include <optional>
#include <vector>

namespace fuzz {

// Copies nothing: the view lives only as long as data and need not end in a zero byte.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A failed property: abort so that libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

}  // namespace fuzz
