#pragma once

namespace engine {
class Label;
}
class AccountManager;

// The start-up screens' progress line of a content update: shown only while the account's
// download manager updates something, with the whole update's percentage.
void ShowContentUpdateProgress(engine::Label& text, AccountManager* account);
