#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// An error of the SQLite access layer. The message is what callers log; the result code is
// kept so that a damaged file can be told apart from a wrong statement.
class SqliteException : public std::runtime_error {
public:
    explicit SqliteException(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }
    // SQLite found the file damaged or not a database at all.
    bool isCorruption() const;

private:
    int code_;
};

}  // namespace platform
