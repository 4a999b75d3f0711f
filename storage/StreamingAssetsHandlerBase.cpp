/*
 * Runs the start-up as one coroutine in two awaited steps, the databases and then the project's
 * override, with the outcome carried in IsHandleStreamingAssetsSuccess.
 */
#include "storage/StreamingAssetsHandlerBase.h"

#include "storage/DBCommonManager.h"

namespace {
constexpr auto kCategory = Log::Category::System;
std::string TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void StreamingAssetsHandlerBase::HandleStreamingAssets(OnFinished onFinished) {
    QVLOG_Normal("Start handling streaming assets", kCategory);
    // Set before Run starts because the project's step only clears the flag: a step that does
    // nothing counts as success.
    IsHandleStreamingAssetsSuccess = true;
    StartCoroutine(Run(std::move(onFinished)));
}

engine::Task StreamingAssetsHandlerBase::Run(OnFinished onFinished) {
    DBCommonManager::InitDB();
    while (DBCommonManager::GetCurrentDBStatus() == DBEnum::DBStatus::NotReady) co_await engine::WaitForSeconds(0.1f);
    // The polling ends on any status but NotReady, so whatever is not Ready by then is a failure.
    const bool isReady = DBCommonManager::GetCurrentDBStatus() == DBEnum::DBStatus::Ready;
    QVLOG_Normal("Finished handling framework streaming assets. Is Success = " + TrueFalse(isReady), kCategory);
    if (!isReady) {
        IsHandleStreamingAssetsSuccess = false;
        if (onFinished) onFinished(false);
        // Leaving here keeps the project's step from running without its databases.
        co_return;
    }
    co_await HandleProjectStreamingAssets();
    QVLOG_Normal("Finished handling streaming assets. Is Success = " + TrueFalse(IsHandleStreamingAssetsSuccess),
                 kCategory);
    if (onFinished) onFinished(IsHandleStreamingAssetsSuccess);
}

engine::Task StreamingAssetsHandlerBase::HandleProjectStreamingAssets() { co_return; }
