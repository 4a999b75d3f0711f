#pragma once

#include <string>
#include <vector>

namespace platform {

// Opens a web address in the system's browser (xdg-open on the desktop). Only http and https
// addresses are opened, handed over as one argument without a shell. In recording mode (tests)
// nothing is started: the addresses are only kept.
class UrlOpener {
public:
    // False when the address is refused or the opener cannot be started; the frame does not
    // wait for the browser.
    static bool Open(const std::string& url);

    static void SetRecordOnly(bool recordOnly);
    // Every address asked for (accepted or not), in order.
    static const std::vector<std::string>& Requested();
    static void ClearRequested();
    static bool IsWebAddress(const std::string& url);
};

}  // namespace platform
