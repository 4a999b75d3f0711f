#pragma once

#include "engine/Task.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>

// The start-up bootstrap of the packaged content: first the local databases (prepared and
// migrated), then the project's own step (HandleProjectStreamingAssets). Reports once, on the
// main thread, whether everything succeeded.
class StreamingAssetsHandlerBase : public Quorvane::LogableMonoBahaviour {
public:
    using OnFinished = std::function<void(bool isSuccess)>;

    bool IsHandleStreamingAssetsSuccess = false;

    void HandleStreamingAssets(OnFinished onFinished);

protected:
    // The project's step; clears IsHandleStreamingAssetsSuccess on failure.
    virtual engine::Task HandleProjectStreamingAssets();

private:
    engine::Task Run(OnFinished onFinished);
};
