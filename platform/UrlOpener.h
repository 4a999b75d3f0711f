#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens a web address in the system's browser or store (xdg-open on the desktop). Only http and
// https addresses are opened: an address comes from a server answer, and another scheme
// (file:, a custom handler) could start something on this machine.
class UrlOpener {
public:
    // Whether the address is one Open hands on.
    static bool IsOpenable(const std::string& url);
    // False (nothing started) for an address that is not openable or when the opener cannot be
    // started. The address is given as one argument, never through a shell.
    static bool Open(const std::string& url);
    // Tests: every address Open would hand on goes here instead; none restores the system.
    static void SetRecorder(std::function<void(const std::string&)> recorder);
};

}  // namespace platform
