#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Opens a web address in the system's browser or store (xdg-open on the desktop). Only http and
// https addresses are opened: an address comes from a server answer, and another scheme
// (file:, a custom handler) could start something on this machine. The address is handed over
// as one argument, never through a shell, and the frame does not wait for the browser.
class UrlOpener {
public:
    // Whether the address is one Open hands on.
    static bool IsOpenable(const std::string& url);
    static bool IsWebAddress(const std::string& url) { return IsOpenable(url); }
    // False (nothing started) for an address that is not openable or when the opener cannot be
    // started.
    static bool Open(const std::string& url);

    // Tests: every address Open would hand on goes to the recorder instead; none restores the system.
    static void SetRecorder(std::function<void(const std::string&)> recorder);
    // Tests: nothing is started, the addresses are only kept.
    static void SetRecordOnly(bool recordOnly);
    // Every address asked for (accepted or not), in order.
    static std::vector<std::string> Requested();
    static void ClearRequested();
};

}  // namespace platform
