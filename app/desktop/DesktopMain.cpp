#include "app/desktop/DesktopMain.h"

#include "app/ConsoleText.h"
#include "app/ExitCodes.h"
#include "app/desktop/DesktopAccount.h"
#include "app/desktop/DeepLinkInbox.h"
#include "app/desktop/StageSession.h"
#include "app/play/RoomStart.h"
#include "app/play/ProgramPlacer.h"
#include "scenes/GameConfigSceneManager.h"
#include "editor/CommandManager.h"
#include "model/CommandNotation.h"
#include "model/MapDataInfo.h"
#include "model/StageDefinitionError.h"
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "app/InputFile.h"
#include "engine/CappedFile.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/RenderBackend.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/UISelectable.h"
#include "platform/Permissions.h"
#include "render/FrameClock.h"
#include "render/GLBackend.h"
#include "scenes/SettingsWarning.h"
#include "render/InputBridge.h"
#include "render/SDLAudioBackend.h"
#include "render/ScriptRunner.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kPrefix = "velmora: ";
// Setting the stage up takes a few frames; a scene that is not ready after this long has failed.
constexpr float kSetUpLimit = 30.0f;
// The largest room or shared-run record read from a file.
constexpr std::size_t kMaxRecordBytes = 1 << 20;


// The window lives as long as the process: GL drivers keep state that outlives a context, and
// a second play in the same process (tests) reuses it.
render::GLBackend* Window(const render::GLBackend::Options& o, std::string& error) {
    static render::GLBackend* window = nullptr;
    static bool headless = false;
    if (window && headless == !o.visible) {
        window->Resize(o.width, o.height);
        if (o.visible) window->Show();
        return window;  // the caller tells the engine its size
    }
    if (window) {
        error = "a window of the other kind is open already";
        return nullptr;
    }
    window = render::GLBackend::Create(o, &error).release();
    headless = !o.visible;
    return window;
}

// What the game scene's objects are called, for the script's words.
render::ScriptRunner::Names GameNames() {
    render::ScriptRunner::Names n;
    const std::pair<const char*, const char*> blocks[] = {
        {"N", "UpCommand"},        {"S", "DownCommand"},        {"W", "LeftCommand"},   {"E", "RightCommand"},
        {"F", "ForwardCommand"},   {"TL", "RotateLeftCommand"}, {"TR", "RotateRightCommand"},
        {"J", "JumpCommand"},      {"C", "CollectCommand"},     {"Stop", "StopCommand"}, {"LP", "LoopCommand"},
        {"IF", "IfCommand"},       {"F1", "FunctionOneCommand"}, {"F2", "FunctionTwoCommand"}};
    for (auto [code, name] : blocks) {
        n.blocks[code] = std::string(name) + "Button";
        n.blocks[name] = std::string(name) + "Button";
    }
    n.mainPanel = {"MainViewport", "MainCommandsParent", "MainPanelView"};
    render::InputBridge::Keys keys;
    n.run = keys.runStop;
    n.pause = keys.pause;
    return n;
}

struct Options {
    std::string stage;  // empty: the whole game from its configuration scene
    std::string link;   // a "velmorazuda://" link handed over by another app
    std::optional<std::string> dataDir, lang, script, screenshot;
    std::optional<std::string> program, functionOne, functionTwo;  // command notation
    int speed = 1;
    std::optional<uint32_t> seed;
    std::string size = "1280x720";
    std::optional<float> quitAfter;
    bool developmentStart = false, releaseStart = false;
    std::vector<std::string> refused, refusedForever;
    std::optional<std::string> permissionsFile;
    bool noServer = false;
    std::optional<int> serverPort;
    std::optional<std::string> guided;  // "LEVEL/QUESTION": the stage as that guided question
    std::string edition = "ZUDA";
    std::optional<std::string> room, sharedRun;  // a started room to play in, and its shared run
    int asPlayer = 0;
    bool reportScenes = false;
};

// The permission setting of the desktop: refusals named on the command line and in a file.
bool ApplyPermissions(const Options& o, std::ostream& err) {
    platform::Permissions::Reset();
    for (auto [names, how] : {std::pair{&o.refused, platform::Permissions::Refusal::Refuse},
                              std::pair{&o.refusedForever, platform::Permissions::Refusal::NeverAskAgain}}) {
        for (const std::string& name : *names) {
            auto permission = platform::AndroidPermissionFromName(name);
            if (!permission) {
                err << kPrefix << name << ": not a permission name (for example WRITE_EXTERNAL_STORAGE)\n";
                return false;
            }
            platform::Permissions::Refuse(*permission, how);
        }
    }
    if (o.permissionsFile) {
        std::string error;
        if (!platform::Permissions::UseSettingFile(*o.permissionsFile, error)) {
            err << kPrefix << "--permissions " << error << "\n";
            return false;
        }
    }
    return true;
}

// The user's data folder: where a played game keeps its data when no --data-dir is given.
std::filesystem::path UserDataFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "velmora";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/velmora";
    return {};
}

// Whether the first screen the player meets has come to rest: the configuration form waiting
// for a tester, a form, panel or popup of a start-up screen waiting for the player, or a screen
// past the start-up.
bool FirstScreenSettled() {
    auto shown = [](const char* name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        return g && g->activeInHierarchy();
    };
    if (engine::SceneManager::IsLoadPending()) return false;
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    if (scene.empty()) return false;
    // (A release build covers the form with the permission overlay until it enters the game.)
    if (scene == "GameConfig") return (shown("ConfigForm") && !shown("PermissionCheckOverlay")) || shown("NoPermissionPanel");
    if (scene == "Login" || scene == "VerifyAppData" || scene == "VerifyAppData_RYX")
        return shown("LoginUI") || shown("ChooseGenderUI") || shown("VersionCheckPanel") || shown("ErrorMessagePanel") ||
               shown("NoZudaAccessPanel") || shown("TNCPanel");
    // The learning centre's level screen asks the server for the progress first.
    if (scene == "LearningCenterLevel") return shown("ChapterArrows") || shown("GeneralErrorMessage");
    return true;
}

// Set once the window has been made (or could not be): the thread that plays meanwhile waits on it.
class WindowSignal {
public:
    void Set() {
        std::lock_guard<std::mutex> hold(lock_);
        set_ = true;
        changed_.notify_all();
    }
    // Whether it is set, waiting for it at most `seconds`.
    bool Wait(double seconds) {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::duration<double>(std::max(0.0, seconds)), [this] { return set_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

bool ParseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        w = std::stoi(s.substr(0, x));
        h = std::stoi(s.substr(x + 1));
    } catch (...) {
        return false;
    }
    return w >= 160 && h >= 120 && w <= 8192 && h <= 8192;
}

// Presses the speed button once the stage is up, as a player asking for fast play does.
void ApplySpeed(int speed) {
    if (speed != 2) return;
    if (engine::GameObject* b = engine::GameObject::Find("FastForwardX1"))
        if (auto* button = b->GetComponent<engine::Button>(); button && button->IsInteractable()) engine::Input::Click(b);
    engine::Engine::Frame();
}

int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Velmora, the desktop game: a robot, a map of tiles and a program of blocks."};
    app.set_version_flag("--version", std::string("velmora ") + VELMORA_VERSION);
    Options o;
    app.add_option("link", o.link, "a velmorazuda:// link from another app: it logs the player in (handed to the game "
                                   "already running on the same data folder, when there is one)");
    app.add_option("--stage", o.stage, "a stage definition (JSON) to play at once; without it the game starts at its configuration screen");
    app.add_flag("--dev", o.developmentStart, "start as a development build: the configuration form");
    app.add_flag("--release", o.releaseStart, "start as a release build: the production environment, no form (without it a release build plays on the Local set, with the game server started here)");
    app.add_option("--refuse-permission", o.refused, "refuse this permission when the game asks (WRITE_EXTERNAL_STORAGE, ...)");
    app.add_option("--refuse-permission-forever", o.refusedForever, "refuse it and mark it \"never ask again\"");
    app.add_option("--permissions", o.permissionsFile, "a file of refused permissions, read again at every check");
    app.add_option("--data-dir", o.dataDir,
                   "where the game keeps its data (when not given: the user's data folder for the whole game in a "
                   "window, else a fresh temporary folder)");
    app.add_option("--edition", o.edition, "the edition to play: ZUDA (the default), Kestrin or LearningCenter")
        ->check(CLI::IsMember({"ZUDA", "Kestrin", "LearningCenter"}));
    app.add_option("--lang", o.lang, "interface language: en, tc, sc, es or th");
    app.add_option("--speed", o.speed, "1 normal, 2 fast");
    app.add_option("--seed", o.seed, "the random stream (which magic boxes hold good crystals)");
    app.add_option("--size", o.size, "window size, WIDTHxHEIGHT");
    app.add_option("--script", o.script, "input steps to replay (see render/ScriptRunner.h)");
    app.add_option("--screenshot", o.screenshot, "where pictures go: plays headless, replaying --script");
    app.add_option("--quit-after", o.quitAfter, "close after this many seconds of play");
    app.add_flag("--report-scenes", o.reportScenes,
                 "write \"presented SCENE\" on the output when a scene's first frame is on the screen (for timing starts)");
    app.add_option("--program", o.program,
                   "the main panel's program, placed before play (the stage's preset blocks are kept where it has "
                   "them), e.g. N,N,C,E,E");
    app.add_option("--f1", o.functionOne, "function panel 1's program, placed the same way");
    app.add_option("--f2", o.functionTwo, "function panel 2's program, placed the same way");
    app.add_option("--guided", o.guided,
                   "play the stage as a guided question with its tutorial, LEVEL/QUESTION, e.g. 1/50");
    app.add_option("--room", o.room,
                   "a started collaborative room (the server's \"start_game\" record, JSON): the stage is played "
                   "in it, one robot per player, without a collaboration server");
    app.add_option("--as", o.asPlayer, "the account id of this device's player in --room");
    app.add_option("--shared-run", o.sharedRun,
                   "the room's shared run (a \"simulation_start\" record, JSON), run once the stage is up");
    auto* noServer = app.add_flag("--no-server", o.noServer, "start no game server (a stage's play is not sent)");
    app.add_option("--server-port", o.serverPort,
                   "port of the game server the Local environment starts (default: the environments file's; 0: any free one)")
        ->check(CLI::Range(0, 65535))
        ->excludes(noServer);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return exitcode::kDone;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return exitcode::kDone;
    } catch (const CLI::CallForVersion&) {
        out << app.version() << "\n";
        return exitcode::kDone;
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        if (message.empty()) message = e.get_name();
        err << kPrefix << message << "\n";
        return exitcode::kBadInput;
    }

    std::optional<int> language;
    if (o.lang && !(language = StageSession::LanguageOf(*o.lang))) {
        err << kPrefix << "--lang " << *o.lang << ": the language is en, tc, sc, es or th\n";
        return exitcode::kBadInput;
    }
    if (o.speed != 1 && o.speed != 2) {
        err << kPrefix << "--speed " << o.speed << ": the speed is 1 or 2\n";
        return exitcode::kBadInput;
    }
    int width = 0, height = 0;
    if (!ParseSize(o.size, width, height)) {
        err << kPrefix << "--size " << o.size << ": give WIDTHxHEIGHT, for example 1280x720\n";
        return exitcode::kBadInput;
    }
    if (o.quitAfter && !(std::isfinite(*o.quitAfter) && *o.quitAfter > 0)) {
        err << kPrefix << "--quit-after " << *o.quitAfter << ": give a number of seconds above 0\n";
        return exitcode::kBadInput;
    }
    if (o.script && !o.screenshot) {
        err << kPrefix << "--script needs --screenshot (where the pictures go)\n";
        return exitcode::kBadInput;
    }
    std::string readError;
    if (o.developmentStart && o.releaseStart) {
        err << kPrefix << "--dev and --release: choose one\n";
        return exitcode::kBadInput;
    }
    std::optional<std::string> stageText;
    if (!o.stage.empty()) {
        stageText = ReadInputFile("--stage", o.stage, MapDataInfo::kMaxDefinitionBytes, readError);
        if (!stageText) {
            err << kPrefix << readError << "\n";
            return exitcode::kBadInput;
        }
        try {
            (void)MapDataInfo::Parse(*stageText, o.stage);
        } catch (const StageDefinitionError& e) {
            err << kPrefix << "--stage " << e.what() << "\n";
            return exitcode::kBadInput;
        }
    }
    // The link carries a login token: it is never repeated in a message.
    if (!o.link.empty() && !DeepLinkInbox::IsGameLink(o.link)) {
        err << kPrefix << "the argument is not a velmorazuda:// link\n";
        return exitcode::kBadInput;
    }
    if (!o.link.empty() && stageText) {
        err << kPrefix << "a link and --stage: choose one\n";
        return exitcode::kBadInput;
    }
    // The whole game in a window keeps its data in the user's folder, where a second start
    // finds it.
    if (!o.dataDir && !stageText && !o.screenshot) {
        std::filesystem::path user = UserDataFolder();
        if (!user.empty()) o.dataDir = user.string();
    }
    if (!o.link.empty() && o.dataDir && DeepLinkInbox::HandToRunningGame(*o.dataDir, o.link)) {
        out << "the link was handed to the game already running\n";
        return exitcode::kDone;
    }
    if (!ApplyPermissions(o, err)) return exitcode::kBadInput;
    if ((o.program || o.functionOne || o.functionTwo) && !stageText) {
        err << kPrefix << "--program, --f1 and --f2 need --stage\n";
        return exitcode::kBadInput;
    }
    // The programs to place, main panel first: each parsed before anything opens.
    std::vector<std::tuple<Panel, std::string, std::vector<AnswerJSON>>> programs;
    for (auto [panel, option, text] : {std::tuple{Panel::MainPanel, "--program", &o.program},
                                       std::tuple{Panel::FunctionOne, "--f1", &o.functionOne},
                                       std::tuple{Panel::FunctionTwo, "--f2", &o.functionTwo}}) {
        if (!*text) continue;
        CommandNotationResult parsed = ParseCommandNotation(**text);
        if (!parsed.ok()) {
            err << kPrefix << option << ": " << parsed.error << "\n";
            return exitcode::kBadInput;
        }
        if (std::string error = ProgramPlacer::CheckSize(option, parsed.commands); !error.empty()) {
            err << kPrefix << error << "\n";
            return exitcode::kBadInput;
        }
        programs.emplace_back(panel, option, std::move(parsed.commands));
    }
    std::vector<render::ScriptStep> steps;
    if (o.script) {
        std::optional<std::string> text =
            ReadInputFile("--script", *o.script, render::ScriptRunner::kMaxScriptBytes, readError);
        std::string error;
        if (!text) {
            err << kPrefix << readError << "\n";
            return exitcode::kBadInput;
        }
        if (!render::ScriptRunner::Parse(*text, steps, error)) {
            err << kPrefix << "--script " << *o.script << ", " << error << "\n";
            return exitcode::kBadInput;
        }
    }

    // ---- window, sound, input ----
    const bool headless = o.screenshot.has_value();
    if (headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    render::GLBackend::Options wo;
    wo.width = width;
    wo.height = height;
    wo.visible = !headless;
    wo.vsync = !headless;
    wo.resizable = !headless;
    std::string error;
    engine::Engine::Reset();
    engine::Engine::SetFrameTime(engine::Engine::kDefaultFrameTime);
    engine::Debug::SetEcho(false);
    if (o.seed) engine::Random::InitState(*o.seed);

    // ---- the stage, or the start of the game ----
    StageSession::Options so;
    if (stageText) so.stageText = *stageText;
    if (o.dataDir) so.dataDir = *o.dataDir;
    so.language = language;
    so.noServer = o.noServer;
    if (o.guided) {
        const auto slash = o.guided->find('/');
        try {
            if (slash == std::string::npos) throw std::invalid_argument("no slash");
            so.levelKey = std::stoi(o.guided->substr(0, slash));
            so.questionId = std::stoi(o.guided->substr(slash + 1));
            so.tutorial = true;
        } catch (const std::exception&) {
            err << kPrefix << "--guided " << *o.guided << ": not LEVEL/QUESTION\n";
            return exitcode::kBadInput;
        }
    }
    StageSession session(so);
    if (!session.ok()) {
        err << kPrefix << session.error() << "\n";
        return exitcode::kGameFailed;
    }
    // The game server and the account the plays go to.
    DesktopAccount account;
    DesktopAccount::Options ao;
    ao.dataFolder = session.dataFolder();
    ao.directPlay = stageText.has_value();
    // Only --release plays against the production servers; any other start has the game's own.
    ao.productionStart = o.releaseStart;
    ao.noServer = o.noServer;
    ao.serverPort = o.serverPort;
    // The server starts while the window opens; nothing on the screen needs it before then.
    account.Start(ao, err);
    engine::Application::SetQuitting(false);
    // The kind of build asked for holds for this run only (tests run several in one process).
    struct BuildKind {
        bool debug = engine::Application::isDebugBuild();
        ~BuildKind() { engine::Application::SetDebugBuild(debug); }
    } buildKind;
    // Which set a start without the form plays on holds for this run only, too.
    struct LocalStart {
        ~LocalStart() { GameConfigSceneManager::directStartUsesLocalSet = false; }
    } localStart;
    GameConfigSceneManager::directStartUsesLocalSet = !o.releaseStart;
    struct EditionStart {
        ~EditionStart() { GameConfigSceneManager::editionOverride.reset(); }
    } editionStart;
    GameConfigSceneManager::editionOverride =
        static_cast<GameConfigEnum::GameMode>(GameConfigEnum::GetMemberValue("GameMode", o.edition).value_or(0));
    std::optional<std::string> sharedRunText;
    if ((o.room || o.sharedRun) && !stageText) {
        err << kPrefix << "--room and --shared-run need --stage\n";
        return exitcode::kBadInput;
    }
    if (o.room) {
        std::optional<std::string> roomText = ReadInputFile("--room", *o.room, kMaxRecordBytes, readError);
        std::string problem = roomText ? roomstart::SaveStartedRoom(*roomText, o.asPlayer) : readError;
        if (!problem.empty()) {
            err << kPrefix << "--room " << problem << "\n";
            return exitcode::kBadInput;
        }
    }
    if (o.sharedRun && !(sharedRunText = ReadInputFile("--shared-run", *o.sharedRun, kMaxRecordBytes, readError))) {
        err << kPrefix << readError << "\n";
        return exitcode::kBadInput;
    }
    // The window opens while the game gets ready: the start of the whole game runs its first
    // frames (the configuration scene, then the first screen is built) on a thread of its own
    // meanwhile, drawing nothing, with the sound already on; the engine is not touched here until
    // they are done. A stage played at once waits for the window.
    engine::Audio::SetBackend(std::make_unique<render::SDLAudioBackend>());
    engine::Screen::SetSize(width, height);  // until the window tells its drawable size
    // Links of a later start reach this game through its data folder.
    DeepLinkInbox inbox;
    auto over = [&session] { return session.leftTheGame() || engine::Application::isQuitting(); };
    WindowSignal windowOpen;
    std::thread firstFrames;
    if (!stageText)
        firstFrames = std::thread([&] {
            account.Connect();
            if (o.developmentStart || o.releaseStart) engine::Application::SetDebugBuild(o.developmentStart);
            session.OpenStartScene();
            engine::Engine::RunFrames(2);  // the scene loads and starts
            std::string linkError;
            if (!inbox.Open(session.dataFolder(), &linkError))
                err << kPrefix << "links from other apps cannot reach this game: " << linkError << "\n";
            if (!o.link.empty()) {
                DeepLinkInbox::Deliver(o.link);
                o.link.assign(o.link.size(), '\0');
                o.link.clear();
            }
            if (headless) return;  // a screenshot run counts its frames from here
            // In a window, the play goes on in real time, as the frame loop below does, until
            // the window is open (its frames simply are not drawn).
            render::FrameClock clock;
            while (!windowOpen.Wait(1.0 / 60 - clock.SinceLap()) && !over()) {
                inbox.Poll();
                engine::Engine::Frame(static_cast<float>(std::clamp(clock.Lap(), 0.001, 0.1)));
            }
        });
    render::GLBackend* window = Window(wo, error);
    windowOpen.Set();
    if (firstFrames.joinable()) firstFrames.join();
    if (!window) {
        err << kPrefix << "no window can be opened: " << error
            << (headless ? "\n" : " (without a display, try --screenshot or xvfb-run -a)\n");
        return exitcode::kNoWindow;
    }
    window->SyncScreenSize();
    window->SetDrawing(!headless);
    window->SetHighlight("", {});
    engine::Renderer::SetBackend(std::make_unique<render::GLBackendRef>(window));
    if (stageText) {
        account.Connect();
        session.OpenGameScene();
        if (!engine::Engine::RunUntil(&StageSession::StageReady, kSetUpLimit)) {
            err << kPrefix << "the game scene could not set the stage up\n";
            return exitcode::kGameFailed;
        }
        engine::Engine::RunFrames(3);  // the palette and the run button settle
        if (!programs.empty()) {
            // Placed the way a player does it, through the palette.
            CommandManager* cm = CommandManager::instance;
            ProgramPlacer placer(*cm, [](float seconds) { engine::Engine::RunFor(seconds); });
            for (const auto& [panel, option, blocks] : programs) {
                if (std::string problem = placer.Complete(panel, blocks, option); !problem.empty()) {
                    err << kPrefix << problem << "\n";
                    return exitcode::kBadInput;
                }
            }
            if (cm->GetCurrentPanel() != cm->mainPanel.get()) {
                cm->ShowMainPanel();
                engine::Engine::RunFor(CommandManager::kPanelSwitchDelay + 0.1f);
            }
            engine::Engine::RunFrames(2);
        }
        ApplySpeed(o.speed);
        if (sharedRunText) {
            if (std::string problem = roomstart::StartSharedRun(*sharedRunText); !problem.empty()) {
                err << kPrefix << "--shared-run " << problem << "\n";
                return exitcode::kBadInput;
            }
        }
    }

    if (headless) {
        render::ScriptRunner::Hooks hooks;
        hooks.frame = [&inbox] {
            inbox.Poll();
            engine::Engine::Frame();
        };
        hooks.drawnFrame = [window, &inbox] {
            inbox.Poll();
            window->SetDrawing(true);
            engine::Engine::Frame();
            window->SetDrawing(false);
            return window->Capture();
        };
        hooks.highlight = [window](const std::string& name, engine::Color c) { window->SetHighlight(name, c); };
        hooks.over = over;
        hooks.words = [window] { return window->WordsNotFitting(14.0f); };
        if (!stageText && steps.empty()) {
            // The picture of the first screen the player meets: the start-up screens talk to
            // the server, so the wait is in real time, and bounded.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!FirstScreenSettled() && !over() && std::chrono::steady_clock::now() < end) {
                hooks.frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            for (int i = 0; i < 3; ++i) hooks.frame();  // the screen's words and layout settle
        }
        render::ScriptRunner runner(GameNames(), hooks);
        if (!runner.Run(steps, *o.screenshot, error)) {
            err << kPrefix << "--script " << o.script.value_or("") << ", " << error << "\n";
            return exitcode::kScriptFailed;
        }
        for (const auto& path : runner.written()) out << path << "\n";
        if (engine::Application::isQuitting())
            out << "the game was quit" << (runner.stoppedAt() ? " before line " + std::to_string(runner.stoppedAt()) : std::string())
                << "\n";
        else if (session.leftTheGame())
            out << "the game was left for the menus"
                << (runner.stoppedAt() ? " before line " + std::to_string(runner.stoppedAt()) : std::string()) << "\n";
        return exitcode::kDone;
    }

    // ---- play ----
    render::InputBridge input(window->window());
    render::FrameClock clock;
    double played = 0;
    std::string presentedScene;
    while (input.Poll() && !over()) {
        inbox.Poll();
        double dt = std::clamp(clock.Lap(), 0.001, 0.1);
        window->SyncScreenSize();
        engine::Engine::Frame(static_cast<float>(dt));
        window->Present();
        if (o.reportScenes) {
            const std::string scene = engine::SceneManager::GetActiveScene().name;
            if (scene != presentedScene) out << "presented " << scene << std::endl;
            presentedScene = scene;
        }
        played += dt;
        if (o.quitAfter && played >= *o.quitAfter) break;
        // Without vertical sync keep to about 60 frames a second.
        clock.WaitForFrame(1.0 / 60);
    }
    return exitcode::kDone;
}

}  // namespace

int VelmoraDesktopMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Messages quote file names and file contents: written once the play is over, escaped.
    std::ostringstream messages;
    // Settings that cannot be saved are told at once, on the console and on the screen.
    engine::Preferences::SetWriteFailureListener([&err](const std::string& why) {
        err << EscapeForConsole(kPrefix + why + "\n") << std::flush;
        SettingsWarning::Show();
    });
    const int status = Main(argc, argv, out, messages);
    engine::Preferences::SetWriteFailureListener(nullptr);
    err << EscapeForConsole(messages.str());
    return status;
}
