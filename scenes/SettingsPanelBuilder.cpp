/*
 * Builds the settings panel and the gear that opens it, in one pass through Build. Small helpers
 * place rectangles, texts and buttons; a button made by PanelButton calls a SettingsPanel method
 * when clicked, and the objects the panel works with later are stored in its fields. While the
 * pages are laid out, their labels are gathered in lists whose order counts, and the localizers
 * receive those lists at the end. The pages are closed once everything is in place, and the gear
 * then goes on the caller's canvas or on one made here.
 */
#include "scenes/SettingsPanelBuilder.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "engine/UISelectable.h"
#include "scenes/PlayerSettingsAccount.h"
#include "scenes/SceneParts.h"
#include "shell/LabelLocalizer.h"
#include "shell/LanguageManager.h"
#include "shell/SettingsPanel.h"
#include "shell/SettingsPanelLanguageManager.h"
#include "shell/WordKeys.h"

using engine::Color;
using engine::GameObject;
using engine::Label;
using engine::Vector2;
using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

// Over the map screens and the tutorial text (90), under the settings-not-saved strip (100), the
// terms panel (150), the loading screen and the popups.
constexpr int kSettingsOrder = 95;
// Default colour of Text, for words that stand straight on the frame; captions on buttons pass
// white instead.
const Color kInk{0.16f, 0.2f, 0.33f, 1};
// Button colours: on, off, choices, and the quiet way back.
const Color kOn{0.33f, 0.8f, 0.38f, 1};
const Color kOff{0.62f, 0.64f, 0.7f, 1};
const Color kChoice{0.38f, 0.6f, 0.95f, 1};
const Color kQuiet{0.55f, 0.6f, 0.72f, 1};

// Position is the offset from the anchor, with y growing upwards. The size is literal only while
// both anchors coincide; for an object that stretches with its parent use Fill, where sizeDelta is
// a margin.
GameObject* Rect(const std::string& name, GameObject* parent, Vector2 size, Vector2 position = {0, 0}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

// The label starts empty. Its words come later from a localizer, from the panel, or from an
// assignment at the call, so a label that gets none of these stays blank.
Label* Text(const std::string& name, GameObject* parent, Vector2 size, Vector2 position, int fontSize,
            Color color = kInk) {
    Label* label = AddLabel(Rect(name, parent, size, position), "", fontSize);
    label->color = color;
    return label;
}

// A button whose click runs the panel's handler (nothing once the panel is gone).
GameObject* PanelButton(const std::string& name, GameObject* parent, const std::string& sprite, Vector2 size,
                        Vector2 position, SettingsPanel* panel, void (SettingsPanel::*handler)(),
                        Color color = Color::white()) {
    GameObject* g = Rect(name, parent, size, position);
    AddImage(g, sprite, color);
    auto* button = g->AddComponent<engine::Button>();
    // Held as a Ref and tested at each click because a button need not live under the panel's
    // canvas: the gear sits on another one and can outlive the panel.
    engine::Ref<SettingsPanel> target(panel);
    button->onClick.AddListener([target, handler] {
        if (target) (target.get()->*handler)();
    });
    return g;
}

// A button with words on it; the label is returned for the localizer.
Label* WordButton(const std::string& name, GameObject* parent, const std::string& sprite, Vector2 size,
                  Vector2 position, SettingsPanel* panel, void (SettingsPanel::*handler)(), int fontSize = 38,
                  Color color = Color::white()) {
    GameObject* g = PanelButton(name, parent, sprite, size, position, panel, handler, color);
    // The caption is inset by 15 units at each side and 8 at top and bottom, so a 320 x 120 button
    // gets a 290 x 104 text area.
    return Text("Text", g, {size.x - 30, size.y - 16}, {0, 0}, fontSize, Color::white());
}

// Each page has a title label of its own, and each of them takes its own place in the localizer's
// list.
Label* Title(GameObject* page) {
    Label* title = Text("TitleText", page, {900, 90}, {0, 360}, 58);
    title->fontStyle = engine::FontStyle::Bold;
    return title;
}

}  // namespace

// Each call makes a new canvas and panel, without looking for an existing one. The order of the
// add calls below is part of the contract with SettingsPanelLanguageManager, so moving a block can
// put words on the wrong labels.
SettingsPanelScene SettingsPanelBuilder::Build(const Options& options) {
    SettingsPanelScene out;

    // ---- the panel's canvas, closed ----
    GameObject* canvas = GameObject::Create("SettingsCanvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = kSettingsOrder;
    out.canvas = canvas;
    auto* panel = canvas->AddComponent<SettingsPanel>();
    out.panel = panel;
    // The panel gets an account either way: the caller's, which lets a test pass its own, or a new
    // PlayerSettingsAccount.
    panel->account = options.account ? options.account : std::make_shared<PlayerSettingsAccount>();
    panel->onLanguageChanged = options.onLanguageChanged;
    panel->isTutorialHandShowing = options.isTutorialHandShowing;
    panel->animator = canvas->AddComponent<engine::Animator>();

    GameObject* whole = Fill("SettingsPanel", canvas);
    panel->panel = whole;
    // Fills the whole canvas and stays a raycast target by AddImage's default, so the pointer
    // beside the frame meets the dimming and not the screen below.
    GameObject* dim = Fill("SettingsPanelDimBG", whole);
    AddImage(dim, "UI/Dim");
    panel->settingsPanelDimBG = dim;
    GameObject* frame = Rect("SettingsFrame", whole, {1400, 860});
    AddImage(frame, "UI/PopupFrame");
    PanelButton("SettingsCloseButton", frame, "UI/CloseButton", {100, 100}, {640, 370}, panel,
                &SettingsPanel::CloseSettingsPanel);

    std::vector<engine::Ref<Label>> labels;  // the 19 labels of SettingsPanelLanguageManager, in order
    // The captions of the music and sound switches are kept apart from labels, since they would
    // shift the fixed order there.
    std::vector<engine::Ref<Label>> switchLabels;
    auto add = [&labels](Label* l) { labels.emplace_back(l); };

    // ---- main page ----
    GameObject* main = Fill("SettingsMainPanel", frame);
    panel->settingsMainPanel = main;
    add(Title(main));
    GameObject* avatar = Rect("AvatarImage", main, {230, 230}, {-450, 150});
    // The bare false selects the AddImage overload that takes a raycast flag, so the picture stays
    // white-tinted and lets the pointer through. The sprite is the panel's boyAvatar as a starting
    // picture.
    panel->avatarImage = AddImage(avatar, panel->boyAvatar, false);
    panel->usernameText = Text("UsernameText", main, {440, 130}, {-450, -40}, 40);
    panel->usernameText->fontStyle = engine::FontStyle::Bold;

    add(Text("MusicText", main, {380, 100}, {40, 220}, 44));
    // Named after the state it shows, not after what it does: the "on" button turns the music off,
    // and its "off" twin turns it on. Both occupy the same spot, {430, 220}, so just one of the
    // two should be active at a time. The sound and read-aloud pairs work the same way.
    panel->musicOnButton = PanelButton("MusicOnButton", main, "UI/ButtonSwitch", {280, 100}, {430, 220}, panel,
                                       &SettingsPanel::TurnMusicOff, kOn);
    panel->musicOffButton = PanelButton("MusicOffButton", main, "UI/ButtonSwitch", {280, 100}, {430, 220},
                                        panel, &SettingsPanel::TurnMusicOn, kOff);
    add(Text("SoundText", main, {380, 100}, {40, 100}, 44));
    panel->soundOnButton = PanelButton("SoundOnButton", main, "UI/ButtonSwitch", {280, 100}, {430, 100}, panel,
                                       &SettingsPanel::TurnSoundOff, kOn);
    panel->soundOffButton = PanelButton("SoundOffButton", main, "UI/ButtonSwitch", {280, 100}, {430, 100},
                                        panel, &SettingsPanel::TurnSoundOn, kOff);
    // The order here, music on, music off, sound on, sound off, must match the On, Off, On, Off
    // keys given to the switches' localizer below.
    for (GameObject* g : {panel->musicOnButton.get(), panel->musicOffButton.get(), panel->soundOnButton.get(),
                          panel->soundOffButton.get()})
        switchLabels.emplace_back(Text("Text", g, {250, 86}, {0, 0}, 38, Color::white()));
    // Read-aloud, under the language: its own localizer, so the panel's fixed label order stays.
    Label* readAloudText = Text("ReadAloudText", main, {380, 90}, {40, -135}, 40);
    panel->readAloudOnButton = PanelButton("ReadAloudOnButton", main, "UI/ButtonSwitch", {280, 90}, {430, -135},
                                           panel, &SettingsPanel::TurnReadAloudOff, kOn);
    panel->readAloudOffButton = PanelButton("ReadAloudOffButton", main, "UI/ButtonSwitch", {280, 90}, {430, -135},
                                            panel, &SettingsPanel::TurnReadAloudOn, kOff);
    auto* readAloudWords = main->AddComponent<LabelLocalizer>();
    readAloudWords->localizedLabels = {engine::Ref<Label>(readAloudText),
                                       engine::Ref<Label>(Text("Text", panel->readAloudOnButton.get(), {250, 76}, {0, 0}, 36, Color::white())),
                                       engine::Ref<Label>(Text("Text", panel->readAloudOffButton.get(), {250, 76}, {0, 0}, 36, Color::white()))};
    // One key for each label above, in the same order; add or move them together.
    readAloudWords->labelKeys = {WordKeys::ReadAloud, WordKeys::On, WordKeys::Off};
    add(Text("LanguageTitleText", main, {380, 100}, {40, -20}, 44));
    GameObject* openList = PanelButton("LanguageButton", main, "UI/ButtonLanguage", {340, 100}, {430, -20},
                                       panel, &SettingsPanel::OnClickOpenLanguageButton, kChoice);
    // Handed to the panel and kept out of the localized labels, like the user name and the server
    // line, because its text is not a fixed phrase.
    panel->languageText = Text("LanguageText", openList, {320, 86}, {0, 0}, 38, Color::white());

    // The row of buttons at the bottom: help, about us, terms (the longest words), logout.
    GameObject* helpButton = PanelButton("HelpButton", main, "UI/ButtonHelp", {130, 120}, {-560, -285}, panel,
                                         &SettingsPanel::SwitchToHelpPanel, kChoice);
    // In neither label list, so the question mark stays the same in every language.
    Text("Text", helpButton, {110, 110}, {0, 0}, 72, Color::white())->text = "?";
    // Held in a variable and not added yet: this label and the terms one come 14th and 15th in the
    // fixed order, after the logout page's labels, although their buttons stand on the main page.
    Label* aboutUs = WordButton("AboutUsButton", main, "UI/ButtonMenu", {320, 120}, {-300, -285}, panel,
                                &SettingsPanel::OnAboutUsBtnClick, 30);
    // The centres in this row follow from the widths and leave 35 units between neighbours: about
    // us spans -460 to -140, terms -105 to 295, logout 330 to 630. A wider button means moving the
    // others.
    Label* terms = WordButton("TNCButton", main, "UI/ButtonMenu", {400, 120}, {95, -285}, panel,
                              &SettingsPanel::OnTNCBtnClick, 30);
    Label* logout = WordButton("LogoutButton", main, "UI/ButtonLeave", {300, 120}, {480, -285}, panel,
                               &SettingsPanel::SwitchToLogoutPanel, 30);
    // WordButton returns the caption, which is a child of the button, so the button itself is the
    // caption's parent.
    panel->logoutButton = logout->gameObject()->parent();
    add(logout);
    panel->serverText = Text("ServerText", main, {1300, 44}, {0, -385}, 24, Color(0.4f, 0.44f, 0.55f, 1));

    // ---- help page ----
    GameObject* help = Fill("SettingsHelpPanel", frame);
    panel->settingsHelpPanel = help;
    add(Title(help));
    Label* helpTitle = Text("HelpTitleText", help, {1100, 80}, {0, 240}, 48);
    helpTitle->fontStyle = engine::FontStyle::Bold;
    add(helpTitle);
    add(Text("HelpDescription1Text", help, {1150, 180}, {0, 90}, 40));
    add(Text("HelpDescription2Text", help, {1150, 180}, {0, -100}, 40));
    PanelButton("HelpBackButton", help, "UI/BackIcon", {130, 130}, {0, -290}, panel, &SettingsPanel::SwitchToMainPanel);

    // ---- logout page ----
    GameObject* logoutPage = Fill("SettingsLogoutPanel", frame);
    panel->settingslogoutPanel = logoutPage;
    add(Title(logoutPage));
    add(Text("AreYouSureLogoutText", logoutPage, {1150, 200}, {0, 120}, 46));
    add(WordButton("LogoutConfirmButton", logoutPage, "UI/ButtonConfirm", {360, 120}, {-230, -200}, panel,
                   &SettingsPanel::LogoutButton));
    add(WordButton("LogoutCancelButton", logoutPage, "UI/ButtonCancel", {360, 120}, {230, -200}, panel,
                   &SettingsPanel::OnLogoutCancelBtnClick, 38, kQuiet));

    // The two labels held back from the main page take their places here, before the web-link
    // page's title.
    add(aboutUs);
    add(terms);

    // ---- web-link page ----
    GameObject* link = Fill("SettingsOpenURLPanel", frame);
    panel->settingsOpenURLPanel = link;
    add(Title(link));
    add(Text("BrowserConfirmText", link, {1150, 220}, {0, 110}, 46));
    add(WordButton("AboutUsConfirmButton", link, "UI/ButtonConfirm", {360, 120}, {-230, -200}, panel,
                   &SettingsPanel::OnAboutUsConfirmBtnClick));
    add(WordButton("AboutUsCancelButton", link, "UI/ButtonCancel", {360, 120}, {230, -200}, panel,
                   &SettingsPanel::OnAboutUsCancelBtnClick, 38, kQuiet));

    // ---- language list, over the main page ----
    // As tall as the languages offered; the others' buttons are made too and stay hidden.
    const float listHeight = 140 + 105 * static_cast<float>(LanguageManager::GetSupportedLangType().size());
    // Taking half the height off 160 keeps the top edge at 160 however many languages there are,
    // so the list grows downwards. With three languages it is 455 high and centred at -67.5; with
    // five, 665 and -172.5.
    GameObject* list = Rect("LanguageListPanel", frame, {560, listHeight}, {330, 160 - listHeight / 2});
    AddImage(list, "UI/LanguageListBackground");
    panel->languageListPanel = list;
    PanelButton("LanguageListCloseButton", list, "UI/CloseButton", {80, 80}, {250, listHeight / 2 - 30}, panel,
                &SettingsPanel::OnClickCloseLanguageButton);
    // Leaves 70 units free above the container for the close button and 30 below it.
    GameObject* buttons = Rect("LanguageButtonContainer", list, {460, listHeight - 100}, {0, -20});
    panel->languageButtonContainer = buttons;
    const LangType offered[] = {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                                LangType::Spanish, LangType::Thai};
    // Centre of the first button, 60 below the container's top. With three languages the container
    // is 355 high, so the buttons sit at 117.5, 12.5 and -92.5: steps of 105 for buttons 90 high,
    // 15 apart.
    float y = (listHeight - 100) / 2 - 60;
    for (LangType lang : offered) {
        const std::string code = LanguageManager::TableResource(lang).value_or("_en");
        // Keeps what follows the last underscore, so a resource name ending in "_en" gives
        // "LanguageButton_en". Without an underscore, rfind's npos plus one wraps to 0 and the
        // whole name is used.
        GameObject* g = Rect("LanguageButton_" + code.substr(code.rfind('_') + 1), buttons, {420, 90}, {0, y});
        AddImage(g, "UI/ButtonLanguage", kChoice);
        auto* languageButton = g->AddComponent<LanguageButton>();
        languageButton->langType = lang;
        languageButton->languageButton = g->AddComponent<engine::Button>();
        Label* name = Text("Text", g, {400, 80}, {0, 0}, 38, Color::white());
        // Each language is written in its own name and its own font, whatever language is current,
        // so this label goes to no localizer.
        name->text = SettingsPanel::LanguageOwnName(lang);
        name->font = LanguageManager::GetFontResource(lang);
        languageButton->languageText = name;
        // No click listener is added here, unlike for the other buttons; the LanguageButton is
        // given its language, its button and the panel instead.
        languageButton->settingsPanel = engine::Ref<engine::Component>(panel);
        panel->languageButtonList.emplace_back(languageButton);
        y -= 105;
    }

    // Set only now because the list is copied: a label added to labels after this point would not
    // reach the localizer.
    auto* localizer = canvas->AddComponent<SettingsPanelLanguageManager>();
    localizer->localizedLabels = labels;
    auto* switches = canvas->AddComponent<LabelLocalizer>();
    switches->localizedLabels = switchLabels;
    switches->labelKeys = {WordKeys::On, WordKeys::Off, WordKeys::On, WordKeys::Off};

    // The main page stays active inside the closed panel. The canvas stays active too, and with it
    // the SettingsPanel and the localizers it carries.
    list->SetActive(false);
    help->SetActive(false);
    logoutPage->SetActive(false);
    link->SetActive(false);
    whole->SetActive(false);

    // ---- the gear that opens it ----
    GameObject* parent = options.parent;
    if (!parent) {
        parent = GameObject::Create("SettingsButtonCanvas");
        parent->rect.anchorMin = {0, 0};
        parent->rect.anchorMax = {1, 1};
        parent->rect.sizeDelta = {0, 0};
        // One below the panel's canvas, so the open panel covers the gear.
        parent->AddComponent<engine::Canvas>()->sortingOrder = kSettingsOrder - 1;
    }
    GameObject* gear = PanelButton("SettingsButton", parent, "UI/SettingsIcon", {120, 120},
                                   {-options.gearFromRight, -options.gearFromTop}, panel,
                                   &SettingsPanel::OpenSettingsPanel);
    // Anchors the gear to the parent's top right corner, which is why its offsets were negated:
    // the defaults of 90 put its centre 90 units left of and below that corner.
    gear->rect.anchorMin = gear->rect.anchorMax = {1, 1};
    out.openButton = gear;
    return out;
}

// Shortcut that leaves the other options at their defaults and returns just the panel; a caller
// that needs the gear, the canvas or its own account uses Build. A null parent gives the gear a
// canvas of its own.
SettingsPanel* BuildSettingsPanel(engine::GameObject* parent, std::function<void()> onLanguageChanged) {
    SettingsPanelBuilder::Options options;
    options.parent = parent;
    options.onLanguageChanged = std::move(onLanguageChanged);
    return SettingsPanelBuilder::Build(options).panel;
}
