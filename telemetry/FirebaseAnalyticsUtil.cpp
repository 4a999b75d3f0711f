/*
 * Builds an AnalyticsRecord for each event, screen or user property and passes it to Deliver.
 * Deliver hands it straight to a ready sink, or else lets FirebaseServices start or wait and
 * delivers it from a callback.
 */
#include "telemetry/FirebaseAnalyticsUtil.h"

#include "engine/Singleton.h"
#include "telemetry/AnalyticsRecord.h"
#include "telemetry/FirebaseServices.h"

#include <memory>

namespace {
void Deliver(AnalyticsRecord record) {
    auto* services = engine::Singleton<FirebaseServices>::Instance();
    // Without a service instance the record is dropped.
    if (!services) return;
    // The hot path: once started the record goes straight to the sink.
    if (AnalyticsSink* sink = services->readySink()) {
        sink->Take(std::move(record));
        return;
    }
    // Shared, so that a start still running keeps the record until it is over.
    auto kept = std::make_shared<AnalyticsRecord>(std::move(record));
    // The callback may run at once or frames later. std::function needs a copyable callable, so
    // copies of the lambda share one record, which is moved out on delivery.
    services->CheckStatusAndDoAction([kept](bool ready) {
        if (!ready) return;
        // The instance is looked up again because the one seen above may be gone by the time a
        // wait ends.
        if (auto* s = engine::Singleton<FirebaseServices>::Instance(); s && s->sink()) s->sink()->Take(std::move(*kept));
    });
}
}  // namespace

void FirebaseAnalyticsUtil::FirebaseLogEvent(const TrackerInfo& trackerInfo) {
    AnalyticsRecord record;
    // Stamped when posted, so waiting for the start does not shift the event's time.
    record.timeMs = AnalyticsRecord::NowMs();
    record.name = trackerInfo.Name;
    if (trackerInfo.Parameters) {
        record.parameters.reserve(trackerInfo.Parameters->size());
        for (const auto& p : *trackerInfo.Parameters) {
            if (p.stringValue)
                record.parameters.push_back({p.name, *p.stringValue});
            else if (p.longValue)
                record.parameters.push_back({p.name, *p.longValue});
            else if (p.doubleValue)
                record.parameters.push_back({p.name, *p.doubleValue});
        }
    }
    Deliver(std::move(record));
}

void FirebaseAnalyticsUtil::FirebaseSetCurrentScreen(const std::string& screenName) {
    AnalyticsRecord record;
    record.timeMs = AnalyticsRecord::NowMs();
    // The kind stays at its default, Event: a screen view is an ordinary event with one parameter.
    record.name = ScreenViewEvent;
    record.parameters.push_back({ScreenNameParameter, screenName});
    Deliver(std::move(record));
}

void FirebaseAnalyticsUtil::FirebaseLogUserProperty(const std::string& propertyName, const std::string& propertyValue) {
    AnalyticsRecord record;
    record.kind = AnalyticsRecord::Kind::UserProperty;
    record.timeMs = AnalyticsRecord::NowMs();
    record.name = propertyName;
    record.value = propertyValue;
    Deliver(std::move(record));
}
