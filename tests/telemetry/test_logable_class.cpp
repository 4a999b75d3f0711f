/*
 * Logs through the QVLOG calls from small sample classes and reads the entries back, checking that
 * each message gains a "Class.Method : " prefix and the expected level, category and stack. The
 * samples cover a plain class, a lambda, a class template inside a namespace and an engine
 * component. Repeats of one message from one place fold into a single entry with a counter. The
 * last two tests log nothing: they pass signature text or an empty source location straight to the
 * static naming functions.
 */
#include "LogFixture.h"

#include "engine/GameObject.h"
#include "telemetry/LogableClass.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>
#include <vector>

using Cat = Log::Category;
using Lvl = Log::Level;

namespace {

class LanguageManager : public Quorvane::LogableClass {
public:
    void GetFont(const std::string& font) { QVLOG_Trace(font, Cat::General); }
    void LoadLanguage(const std::string& file) { QVLOG_Normal(file, Cat::General); }
    void FailToLoad(const std::string& language) {
        // The text starts with a space and nothing trims it, so the logged message has two spaces
        // after the colon.
        QVLOG_Important(" Fail to load language = " + language, Cat::General);
    }
    std::string Prefixed(const std::string& m) { return AddClassMethodToMsg(m); }
    void FromLambda() {
        // Here the caller is the lambda's own call operator, yet the prefix has to name the
        // enclosing method, giving "LanguageManager.FromLambda".
        auto write = [] { QVLOG_Minor("inside", Cat::GUI); };
        write();
    }
};

namespace ui {
// A template in a named namespace: Panel<int> has to be logged as plain "Panel", without the
// namespace or the template argument.
template <class T>
struct Panel : Quorvane::LogableClass {
    void Show() { QVLOG_Critical("shown", Cat::GUI); }
};
}  // namespace ui

class AudioManager : public Quorvane::LogableMonoBahaviour {
public:
    int clips = 12;
    void Awake() override { QVLOG_Normal("Total " + std::to_string(clips) + " audio clips are loaded", Cat::Sound); }
};

}  // namespace

TEST_F(LogTest, QvlogPrefixesClassAndMethod) {
    LanguageManager lm;
    lm.GetFont("Bold");
    lm.LoadLanguage("Localization/English");
    lm.FailToLoad("Thai");
    ASSERT_EQ(log().Count(), 3);
    const auto& all = log().GetAllLogs();
    EXPECT_EQ(all[0].message, "LanguageManager.GetFont : Bold");
    EXPECT_EQ(all[0].level, Lvl::Trivial);
    EXPECT_EQ(all[0].category, Cat::General);
    EXPECT_EQ(all[1].message, "LanguageManager.LoadLanguage : Localization/English");
    EXPECT_EQ(all[1].level, Lvl::Normal);
    EXPECT_EQ(all[2].message, "LanguageManager.FailToLoad :  Fail to load language = Thai");
    EXPECT_EQ(all[2].level, Lvl::Important);
    // The stack is the place inside the method that logged.
    EXPECT_NE(all[0].stack.find("LanguageManager::GetFont"), std::string::npos) << all[0].stack;
    // rfind with position 0 can match at the very start only, so the stack must begin with the
    // bare file name, with no directory before it.
    EXPECT_EQ(all[0].stack.rfind("test_logable_class.cpp:", 0), 0u) << all[0].stack;

    EXPECT_EQ(lm.Prefixed("x"), "LanguageManager.Prefixed : x");
}

// Three equal calls make one entry with a count of 3. "Regular" comes from the same line of
// GetFont but differs in text, so it opens a second entry.
TEST_F(LogTest, QvlogRepeatsFoldPerPlace) {
    LanguageManager lm;
    for (int i = 0; i < 3; ++i) lm.GetFont("Bold");
    ASSERT_EQ(log().Count(), 1);
    EXPECT_EQ(log().GetAllLogs().back().occurances, 3);
    lm.GetFont("Regular");
    EXPECT_EQ(log().Count(), 2);
}

TEST_F(LogTest, QvlogLevelsAndLambdasTemplatesComponents) {
    LanguageManager lm;
    lm.FromLambda();
    ui::Panel<int>{}.Show();
    engine::GameObject* holder = engine::GameObject::Create("Audio");
    holder->AddComponent<AudioManager>();  // Awake runs on adding
    ASSERT_EQ(log().Count(), 3);
    const auto& all = log().GetAllLogs();
    EXPECT_EQ(all[0].message, "LanguageManager.FromLambda : inside");
    EXPECT_EQ(all[0].level, Lvl::Minor);
    EXPECT_EQ(all[1].message, "Panel.Show : shown");
    EXPECT_EQ(all[1].level, Lvl::Critical);
    EXPECT_EQ(all[2].message, "AudioManager.Awake : Total 12 audio clips are loaded");
    EXPECT_EQ(all[2].category, Cat::Sound);
}

TEST(LogableClassNames, FromCompilerSignatures) {
    // The name is built from the last two scopes: ns::{anonymous}::A::f(int) followed by lambda
    // parts gives "A.f", and a local class replaces its outer one, as in "Local.g". For a free
    // function the namespace stands in the class's place ("ns.free1"), while an unnamed namespace
    // is dropped ("helper"). Text that is no signature gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"void LanguageManager::GetFont(int)", "LanguageManager.GetFont"},
        {"void ns::{anonymous}::A::f(int)", "A.f"},
        {"ns::{anonymous}::A::A()", "A.A"},
        {"ns::{anonymous}::A::~A()", "A.~A"},
        {"ns::{anonymous}::A::f(int)::<lambda(int)>", "A.f"},
        {"ns::{anonymous}::A::f(int)::<lambda()>::<lambda()>", "A.f"},
        {"static std::map<int, std::__cxx11::basic_string<char> > ns::A::s()", "A.s"},
        {"bool ns::A::operator<(const ns::A&) const", "A.operator<"},
        {"void ns::A::operator()()", "A.operator()"},
        {"ns::A::operator int() const", "A.operator int"},
        {"std::vector<T> ns::A::t(T) [with T = int]", "A.t"},
        {"void ns::Box<T>::put(T) [with T = int]", "Box.put"},
        {"void ns::Box<T>::put(T)::Local::g() [with T = int]", "Local.g"},
        {"void Outer::Inner::f(std::function<void(int)>)", "Inner.f"},
        {"engine::Task StageRunner::RunCommands()", "StageRunner.RunCommands"},
        {"void {anonymous}::helper()", "helper"},
        {"void ns::free1()", "ns.free1"},
        {"int main()", "main"},
        {"", ""},
        {"not a signature", ""},
    };
    for (auto [sig, expected] : cases) EXPECT_EQ(Quorvane::LogableClass::ClassMethodName(sig), expected) << sig;
}

TEST(LogableClassNames, UnnamedCallerLeavesMessageUnchanged) {
    // A caller whose place has no function name (as at namespace scope): no prefix.
    EXPECT_EQ(Quorvane::LogableClass::AddClassMethodToMsg("plain", std::source_location{}), "plain");
}
