#pragma once

#include "telemetry/MicroBehaviourStore.h"

// The micro-behaviour recorder's store over the server API side: the table "micro_behaviour"
// through APICallHandler's queue operations, the post to the event-log server, and the account's
// identity and selections.
class MicroBehaviourApiStore : public MicroBehaviourStore {
public:
    int UserId() override;
    Chosen ChosenIds() override;
    void ResetInProgress() override;
    void Add(const std::string& contentJson) override;
    std::vector<int> NotYetSentIds() override;
    std::vector<std::string> Contents(const std::vector<int>& ids) override;
    void SetStatus(const std::vector<int>& ids, Status status) override;
    void ClearSent() override;
    void Post(const std::string& body, PostDone done) override;
};
