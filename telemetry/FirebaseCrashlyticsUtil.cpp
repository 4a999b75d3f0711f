/*
 * Carries engine errors to the analytics sink: the installed ToCrashlytics object forwards to the
 * static LogCustomException, which builds a crash record and passes it through the service's start
 * gate.
 */
#include "telemetry/FirebaseCrashlyticsUtil.h"

#include "engine/Singleton.h"
#include "telemetry/AnalyticsRecord.h"
#include "telemetry/FirebaseServices.h"

#include <memory>

namespace {
struct ToCrashlytics : CrashReportSink {
    void LogCustomException(const std::string& exceptionLabel, const std::vector<std::string>& logMessageList) override {
        FirebaseCrashlyticsUtil::LogCustomException(exceptionLabel, logMessageList);
    }
};
}  // namespace

void FirebaseCrashlyticsUtil::LogCustomException(const std::string& exceptionLabel,
                                                 const std::vector<std::string>& logMessageList) {
    auto* services = engine::Singleton<FirebaseServices>::Instance();
    if (!services) return;
    auto record = std::make_shared<AnalyticsRecord>();
    record->kind = AnalyticsRecord::Kind::CrashReport;
    record->timeMs = AnalyticsRecord::NowMs();
    record->name = exceptionLabel;
    // The lines are copied because the callback may run after the caller's list is gone.
    record->lines = logMessageList;
    // When the service has started and no call is waiting, the callback runs within this call, so
    // the sink has the report before it returns.
    services->CheckStatusAndDoAction([record](bool ready) {
        if (!ready) return;
        if (auto* s = engine::Singleton<FirebaseServices>::Instance(); s && s->sink()) s->sink()->Take(std::move(*record));
    });
}

void FirebaseCrashlyticsUtil::InstallCrashReportSink() {
    // A sink already installed is kept, so calling this again changes nothing.
    if (!CrashReportSink::Current()) CrashReportSink::SetCurrent(std::make_shared<ToCrashlytics>());
}
