// The words on an If block's header: the chosen condition's, whether or not its list is open.

#include "EditorFixture.h"

// Compares the words on an If block's header with the label of the chosen condition's entry in its
// list. Both are read from the live objects, so the tests hold whatever the wording is. One test
// takes a dragged block through opening the list, choosing, closing and a change of words; the
// other starts from a preset.
class IfWordsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(Stage({{A::Forward, -1}, {A::If, -1}}, -1));
    }
    static GameObject* Child(GameObject* g, const std::string& path) { return g->transform.Find(path)->gameObject(); }
    static std::string HeaderWords(GameObject* ifBlock) {
        // A missing object or label gives a placeholder text, so the comparison fails with a
        // readable message instead of dereferencing null.
        engine::Transform* words = ifBlock->transform.Find("IfItems/IfHeader/IfConditionField/IfConditionText");
        auto* label = words ? words->gameObject()->GetComponent<engine::Label>() : nullptr;
        return label ? label->text : "(no words on the header)";
    }
    static engine::Label* EntryWords(IfActionBlock* test, int condition) {
        // Conditions count from 1 but the array from 0: condition 4 is conditionsObject[3].
        return test->conditionsObject[condition - 1]->transform.Find("Text")->gameObject()->GetComponent<engine::Label>();
    }
};

TEST_F(IfWordsTest, TheHeaderKeepsTheConditionWhileTheListIsOpen) {
    DragFromPalette(A::If, PanelBottom());
    GameObject* ifBlock = BlockAt({0});
    ASSERT_NE(ifBlock, nullptr);
    auto* test = ifBlock->GetComponent<IfActionBlock>();
    GameObject* field = Child(ifBlock, "IfItems/IfHeader/IfConditionField");
    EXPECT_EQ(HeaderWords(ifBlock), EntryWords(test, 1)->text);
    EXPECT_FALSE(HeaderWords(ifBlock).empty());

    Tap(field);
    ASSERT_TRUE(cm->ifContainerOpen);
    // The open list hangs under the backdrop, outside the block, so words kept inside it would
    // leave the header.
    ASSERT_EQ(test->ifButtonsContainer->parent(), ui.backdrop);
    Frames(2);
    EXPECT_EQ(HeaderWords(ifBlock), EntryWords(test, 1)->text) << "the words went with the list";

    Tap(test->conditionsObject[3].get());
    EXPECT_EQ(HeaderWords(ifBlock), EntryWords(test, 4)->text);
    Tap(field);
    Frames(2);
    EXPECT_EQ(HeaderWords(ifBlock), EntryWords(test, 4)->text);
    // This tap chooses no entry, so condition 4 must stay.
    Tap(ui.backdrop);
    EXPECT_EQ(HeaderWords(ifBlock), EntryWords(test, 4)->text);

    // The list's words follow the language; the header follows them, open or closed.
    Tap(field);
    // Changing the entry's label directly, with no new choice, shows that the header picks up new
    // words within a frame.
    EntryWords(test, 4)->text = "ไปข้างหน้าไม่ได้";
    Frames(1);
    EXPECT_EQ(HeaderWords(ifBlock), "ไปข้างหน้าไม่ได้");
}

TEST_F(IfWordsTest, APresetConditionIsWrittenOnTheHeader) {
    // Conditions 2 and 3 are shown; the first of them, 2, is expected as the chosen one.
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([{"type": 11, "isConditionLocked": true,
        "condition": [{"isShow": false}, {"isShow": true}, {"isShow": true}, {"isShow": false}]}])");
    ShowStage(Stage({{A::Forward, -1}, {A::If, -1}}, -1, preset));
    GameObject* ifBlock = BlockAt({0});
    ASSERT_NE(ifBlock, nullptr);
    auto* test = ifBlock->GetComponent<IfActionBlock>();
    EXPECT_EQ(test->ifConditionEnum, 2);
    EXPECT_EQ(HeaderWords(ifBlock), EntryWords(test, 2)->text);
}
