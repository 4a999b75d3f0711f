#pragma once

#include "telemetry/Log.h"

#include <source_location>
#include <string>
#include <string_view>

namespace Quorvane {

// Logging for plain classes: every message is prefixed with the calling class and method
// ("LanguageManager.GetFont : ...") and recorded in the in-memory log. The caller is taken
// from the call site, so the default argument must be left alone.
class LogableClass {
public:
    using Where = std::source_location;

    static void QVLOG_Trace(std::string_view message, Log::Category cat, Where where = Where::current());
    static void QVLOG_Minor(std::string_view message, Log::Category cat, Where where = Where::current());
    static void QVLOG_Normal(std::string_view message, Log::Category cat, Where where = Where::current());
    static void QVLOG_Important(std::string_view message, Log::Category cat, Where where = Where::current());
    static void QVLOG_Critical(std::string_view message, Log::Category cat, Where where = Where::current());

    // "Class.Method : " + message for the caller; the message unchanged when the caller has no name.
    static std::string AddClassMethodToMsg(std::string_view message, Where where = Where::current());

    // "Class.Method" of a compiler function signature such as "void ns::LanguageManager::GetFont(int)"
    // (only the innermost class is kept). A lambda gives the function it is written in; a function
    // outside any class gives its innermost namespace, if any, as the class; a text that is not a
    // signature gives "".
    static std::string ClassMethodName(std::string_view signature);
};

}  // namespace Quorvane
