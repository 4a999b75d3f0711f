#pragma once

#include "telemetry/MicroBehaviourEnum.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the micro-behaviour recorder needs from the layers above it: the account's identity and
// selections, the table "micro_behaviour" of the event-log database, and the post to the
// event-log server. The server API side installs one (MicroBehaviourManager::SetStore).
class MicroBehaviourStore {
public:
    using Status = MicroBehaviourEnum::SendToServerStatus;
    struct Chosen {
        int levelId = 0;
        int stageId = 0;     // the account's chosen chapter
        int questionId = 0;  // the account's chosen stage
    };
    // The answer to a post: whether the server said "success": true, and what to log otherwise
    // (never the body).
    using PostDone = std::function<void(bool success, const std::string& problem)>;

    virtual ~MicroBehaviourStore() = default;

    virtual int UserId() = 0;
    virtual Chosen ChosenIds() = 0;

    virtual void ResetInProgress() = 0;
    virtual void Add(const std::string& contentJson) = 0;
    virtual std::vector<int> NotYetSentIds() = 0;
    virtual std::vector<std::string> Contents(const std::vector<int>& ids) = 0;
    virtual void SetStatus(const std::vector<int>& ids, Status status) = 0;
    virtual void ClearSent() = 0;
    // Posts the body as JSON; done follows on a later frame, unless the store is gone.
    virtual void Post(const std::string& body, PostDone done) = 0;
};
