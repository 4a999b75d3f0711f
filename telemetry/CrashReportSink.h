#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Where engine errors go as non-fatal crash reports. The analytics service installs one;
// while none is installed nothing is reported.
class CrashReportSink {
public:
    virtual ~CrashReportSink() = default;
    virtual void LogCustomException(const std::string& exceptionLabel, const std::vector<std::string>& logMessageList) = 0;

    static void SetCurrent(std::shared_ptr<CrashReportSink> sink) { current_ = std::move(sink); }
    static std::shared_ptr<CrashReportSink> Current() { return current_; }

private:
    static inline std::shared_ptr<CrashReportSink> current_;
};
