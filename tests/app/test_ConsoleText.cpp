/*
 * Runs EscapeForConsole over a table of inputs and the text expected for each. Well-formed UTF-8,
 * newline and tab pass unchanged, while other control characters and the bytes of malformed
 * sequences each become \x and two upper-case hex digits.
 */
#include "app/ConsoleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleText, BytesThatAreNotUtf8AndControlCharactersAreEscaped) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plain line\n", "plain line\n"},
        {"tab\there", "tab\there"},
        {"\xe6\x9d\x8e \xe0\xb8\x81 \xf0\x9f\x98\x80", "\xe6\x9d\x8e \xe0\xb8\x81 \xf0\x9f\x98\x80"},  // CJK, Thai, emoji
        {"bad-\xff\xfe-name", "bad-\\xFF\\xFE-name"},
        {"\x1b[31mred", "\\x1B[31mred"},                 // a terminal escape
        {"cut \xe6\x9d", "cut \\xE6\\x9D"},             // a sequence cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                     // an overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},            // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x7f", "\\x7F"},
    };
    // The expected text labels a failure, since the raw input could disturb the terminal.
    for (const Case& c : cases) EXPECT_EQ(EscapeForConsole(c.text), c.shown) << c.shown;
}

}  // namespace
