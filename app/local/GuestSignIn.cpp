/*
 * Makes sure the account holds a token the game server accepts, turning the game's callback-style
 * account calls into one blocking call. A stored token is tried first with a progress update;
 * without one, or when the server reports it expired, a guest login follows. Both go through
 * Await, which keeps the engine's frames running while it waits.
 */
#include "app/local/GuestSignIn.h"

#include "engine/Engine.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using ErrorType = AccountManager::ErrorType;

// Runs frames until the call has ended; none when it did not end in time.
std::optional<ErrorType> Await(const std::function<void(std::function<void(ErrorType)>)>& call, double wallSeconds) {
    // Shared with the callback, because an answer may still arrive after the time limit, when this
    // function has returned; a plain local would be gone by then.
    auto outcome = std::make_shared<std::optional<ErrorType>>();
    call([outcome](ErrorType type) { *outcome = type; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    // A call that ends at once runs no frame at all.
    while (!*outcome && std::chrono::steady_clock::now() < end) {
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return *outcome;
}

}  // namespace

std::string SignInForPlay(double wallSeconds) {
    AccountManager* account = engine::Singleton<AccountManager>::Instance();
    if (!account) return "there is no account";
    if (!account->Token().empty()) {
        std::optional<ErrorType> check = Await(
            [account](std::function<void(ErrorType)> done) {
                // Success is reported as ErrorType::None, so an empty result from Await can only
                // mean that time ran out.
                account->UpdateUserProgress(false, [done] { done(ErrorType::None); }, done);
            },
            wallSeconds);
        if (!check) return "the game server did not answer in time";
        if (*check == ErrorType::None) return "";
        // Only an expired token leads on to a new guest; another error ends here, so the stored
        // account is not replaced because of a passing failure.
        if (*check != ErrorType::TokenExpired) return "the stored account cannot be used: " + AccountManager::ErrorTypeName(*check);
        // The server no longer knows it (another server's data): a new guest below.
    }
    std::optional<ErrorType> login = Await(
        [account](std::function<void(ErrorType)> done) {
            account->GuestLogin([done](const nlohmann::ordered_json&) { done(ErrorType::None); }, done);
        },
        wallSeconds);
    if (!login) return "the game server did not answer the guest login in time";
    if (*login != ErrorType::None) return "the guest login failed: " + AccountManager::ErrorTypeName(*login);
    return account->Token().empty() ? "the guest login gave no token" : "";
}
