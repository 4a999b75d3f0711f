#pragma once

#include "engine/CappedFile.h"

#include <cstddef>
#include <optional>
#include <string>

// The text of a file named on the command line, read only up to maxBytes, or why there is none
// in error ("--stage x.json: is a directory, not a file").
inline std::optional<std::string> ReadInputFile(const std::string& option, const std::string& path,
                                                std::size_t maxBytes, std::string& error) {
    engine::CappedFileText read = engine::ReadCappedFile(path, maxBytes);
    if (!read) {
        error = option + " " + path + ": " + engine::DescribeCappedFileError(read.error, maxBytes);
        return std::nullopt;
    }
    return std::move(read.text);
}
