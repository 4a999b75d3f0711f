#include "app/cli/RunCommand.h"

#include "app/cli/HeadlessSession.h"
#include "app/cli/ObservedAccountManager.h"
#include "app/play/ProgramPlacer.h"
#include "app/cli/RobotEventLog.h"
#include "app/local/GuestSignIn.h"
#include "app/local/LocalGameServer.h"
#include "collab/MultiplayerManager.h"
#include "model/AnswerJSON.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "core/PlayerController.h"
#include "model/ResultTrialsJSON.h"
#include "model/StageDefinitionError.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/UISelectable.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/Scenes.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <thread>
#include "app/InputFile.h"
#include "engine/CappedFile.h"
#include "engine/JsonText.h"

using engine::Engine;
using engine::GameObject;
using engine::Time;

const char* RunEndingName(RunEnding ending) {
    switch (ending) {
        case RunEnding::Won: return "won";
        case RunEnding::ProgramEnded: return "program-ended";
        case RunEnding::ResetByBadCrystal: return "reset-by-bad-crystal";
        case RunEnding::Timeout: return "timeout";
        case RunEnding::RunDisabled: return "run-disabled";
    }
    return "";
}

namespace {

constexpr const char* kPrefix = "velmora-cli run: ";
// Set-up of the scene (the definition, the world, two frames for the panels) takes a few
// frames; a scene that is not ready after this long has failed.
constexpr float kSetUpLimit = 30.0f;
// After the win, the end of the game comes 0.5 s later; this bounds the wait for it.
constexpr float kGameEndLimit = 5.0f;
// Real seconds the game server may take to answer the play.
constexpr double kSendLimit = 15.0;
// At 60 frames a second, 6 frames hold 5 physics steps of 0.02 s.
constexpr int kFramesPerPhysicsCycle = 6;

struct Programs {
    std::vector<AnswerJSON> main, functionOne, functionTwo;
};

// An answer document is a program of at most kMaxProgramBlocks blocks; a few hundred bytes a block.
constexpr std::size_t kMaxAnswerFileBytes = 1u << 20;


std::string CheckProgramSize(const std::string& option, const std::vector<AnswerJSON>& list) {
    return ProgramPlacer::CheckSize(option, list);
}

bool IsBlockId(int actionId) {
    return (actionId >= static_cast<int>(CommandActions::Up) && actionId <= static_cast<int>(CommandActions::Stop)) ||
           actionId == static_cast<int>(CommandActions::FunctionOne) ||
           actionId == static_cast<int>(CommandActions::FunctionTwo);
}

// What is wrong with a list of blocks read from an answer document ("" when nothing).
std::string CheckAnswerList(const std::vector<AnswerJSON>& list, const std::string& where, bool inFunction,
                            int depth) {
    for (size_t i = 0; i < list.size(); ++i) {
        const AnswerJSON& block = list[i];
        const std::string here = where + "[" + std::to_string(i) + "]";
        if (!IsBlockId(block.actionId)) return here + ": unknown actionId " + std::to_string(block.actionId);
        const CommandActions command = block.GetCommandActions();
        if (inFunction && IsFunctionCall(command)) return here + ": a function call cannot stand in a function panel";
        if (IsLoopOrIf(command)) {
            if (depth >= 2) return here + ": a loop or if may stand inside one loop or if, not deeper";
            if (std::string error = CheckAnswerList(block.child, here + ".child", inFunction, depth + 1); !error.empty())
                return error;
        }
    }
    return "";
}

// The body written under the first call of a function (pre-order), if any.
const std::vector<AnswerJSON>* FirstCallBody(const std::vector<AnswerJSON>& list, CommandActions call) {
    for (const AnswerJSON& block : list) {
        if (block.GetCommandActions() == call) return &block.child;
        if (IsLoopOrIf(block.GetCommandActions()))
            if (const auto* found = FirstCallBody(block.child, call)) return found;
    }
    return nullptr;
}

// The blocks of a call are its function panel's; the main panel's calls carry none of their own.
void DropCallBodies(std::vector<AnswerJSON>& list) {
    for (AnswerJSON& block : list) {
        if (IsFunctionCall(block.GetCommandActions())) block.child.clear();
        else DropCallBodies(block.child);
    }
}

std::string ParseNotation(const std::string& option, const std::string& text, bool isFunctionPanel,
                          std::vector<AnswerJSON>& into) {
    CommandNotationResult parsed = ParseCommandNotation(text);
    if (!parsed.ok()) return option + ": " + parsed.error;
    if (std::string error = CheckProgramSize(option, parsed.commands); !error.empty()) return error;
    if (isFunctionPanel)
        if (std::string error = CheckAnswerList(parsed.commands, option, true, 0); !error.empty()) return error;
    into = std::move(parsed.commands);
    return "";
}

std::string ReadPrograms(const RunOptions& options, Programs& programs) {
    if (options.program && options.answerFile) return "give either --program or --answer, not both";
    if (options.program) {
        if (std::string error = ParseNotation("--program", *options.program, false, programs.main); !error.empty())
            return error;
    } else if (options.answerFile) {
        const std::string& path = *options.answerFile;
        std::string error;
        std::optional<std::string> text = ReadInputFile("--answer", path, kMaxAnswerFileBytes, error);
        if (!text) return error;
        engine::JsonTextFault fault;
        nlohmann::ordered_json document =
            engine::ParseJsonText<nlohmann::ordered_json>(*text, engine::kMaxJsonTextDepth, &fault);
        if (document.is_discarded()) {
            const std::string where =
                fault.line ? ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) : std::string();
            return "--answer " + path + where + ": not a JSON document: " + fault.message;
        }
        if (!document.is_object()) return "--answer " + path + ": the document is not a JSON object";
        if (!document.contains("answer") || !document["answer"].is_array())
            return "--answer " + path + ": no \"answer\" array";
        EntireAnswerJSON answer = document.get<EntireAnswerJSON>();
        if (std::string error = CheckProgramSize("--answer " + path, answer.answer); !error.empty()) return error;
        if (std::string error = CheckAnswerList(answer.answer, path + ": answer", false, 0); !error.empty())
            return "--answer " + error;
        if (const auto* body = FirstCallBody(answer.answer, CommandActions::FunctionOne)) programs.functionOne = *body;
        if (const auto* body = FirstCallBody(answer.answer, CommandActions::FunctionTwo)) programs.functionTwo = *body;
        if (std::string error = CheckAnswerList(programs.functionOne, path + ": function one", true, 0); !error.empty())
            return "--answer " + error;
        if (std::string error = CheckAnswerList(programs.functionTwo, path + ": function two", true, 0); !error.empty())
            return "--answer " + error;
        programs.main = std::move(answer.answer);
        DropCallBodies(programs.main);
    } else {
        return "give the program with --program or --answer";
    }
    if (options.functionOne)
        if (std::string error = ParseNotation("--f1", *options.functionOne, true, programs.functionOne); !error.empty())
            return error;
    if (options.functionTwo)
        if (std::string error = ParseNotation("--f2", *options.functionTwo, true, programs.functionTwo); !error.empty())
            return error;
    return "";
}

bool RunFramesUntil(const std::function<bool()>& done, float maxSeconds) {
    return Engine::RunUntil(done, maxSeconds);
}

bool ButtonCanBePressed(GameObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    auto* b = button->GetComponent<engine::Button>();
    return b && b->IsInteractable();
}

void LeaveTheStage() {
    GameObject* pause = GameObject::Find("PauseButton");
    if (ButtonCanBePressed(pause)) {
        engine::Input::Click(pause);
        Engine::RunFrames(1);
    }
    GameObject* leave = GameObject::Find("LeaveButton");
    if (ButtonCanBePressed(leave)) {
        engine::Input::Click(leave);
        Engine::RunFrames(2);
    }
}

// The facing the robot's current move ends in, as its tile is the tile the move ends on: a turn
// that the end of the play cut short reports the facing it was turning to.
int ReportedYaw(const PlayerController& robot) {
    float yaw = robot.CurrentYaw();
    const float offQuarter = std::fabs(yaw / 90.0f - std::round(yaw / 90.0f));
    if (offQuarter > 0.001f) {
        yaw = robot.finalRotation.eulerAngles().y;
        if (yaw < 0) yaw += 360.0f;
    }
    return static_cast<int>(std::lround(yaw)) % 360;
}

// The game server's answer to the play just sent, waited for in real time (frames go on).
void AwaitTheSend(const ObservedAccountManager& account, double wallSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (account.lastSentEntireTrial && !account.lastSendOutcome && std::chrono::steady_clock::now() < end) {
        Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

double Millis(float seconds) { return std::round(static_cast<double>(seconds) * 1000.0) / 1000.0; }

}  // namespace

int RunStage(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // ---- input ----
    std::string readError;
    std::optional<std::string> stageText =
        ReadInputFile("--stage", options.stageFile, MapDataInfo::kMaxDefinitionBytes, readError);
    if (!stageText) {
        err << kPrefix << readError << "\n";
        return kRunExitBadInput;
    }
    try {
        (void)MapDataInfo::Parse(*stageText, options.stageFile);
    } catch (const StageDefinitionError& e) {
        err << kPrefix << "--stage " << e.what() << "\n";
        return kRunExitBadInput;
    }
    Programs programs;
    if (std::string error = ReadPrograms(options, programs); !error.empty()) {
        err << kPrefix << error << "\n";
        return kRunExitBadInput;
    }
    if (options.speed != 1 && options.speed != 2) {
        err << kPrefix << "--speed " << options.speed << ": the speed is 1 or 2\n";
        return kRunExitBadInput;
    }
    if (!(options.maxSeconds > 0)) {
        err << kPrefix << "--max-seconds: the limit must be above 0\n";
        return kRunExitBadInput;
    }

    // ---- the game ----
    HeadlessSession session;
    if (options.seed) engine::Random::InitState(*options.seed);
    ObservedAccountManager* account = ObservedAccountManager::Install();
    account->SetChosenStageId(kHeadlessQuestionId);
    account->SetChosenStageNum(1);
    account->SetChosenLevelKey(1);
    account->SetPlayerNumber(0);
    account->SetRoomId("null");
    GameDataCtx::isSinglePlayer = true;
    GameDataCtx::isShowTutorial = false;

    // The stage is played from the question cache, as a question whose cached copy is current.
    if (session.dataFolder().empty() || !Scenes::CacheStageAsQuestion(kHeadlessQuestionId, *stageText)) {
        err << kPrefix << "the question cache cannot be written in " << session.dataFolder().string() << "\n";
        return kRunExitGameFailed;
    }

    Scenes::RegisterAll();
    engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
    bool ready = RunFramesUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); },
                                kSetUpLimit);
    CommandManager* cm = CommandManager::instance;
    StageResult* result = StageResult::instance;
    if (!ready || !cm || !result) {
        err << kPrefix << "the game scene could not set the stage up\n";
        return kRunExitGameFailed;
    }
    Engine::RunFrames(3);  // the palette and the run button settle one and two frames later

    ProgramPlacer placer(*cm, [](float seconds) { Engine::RunFor(seconds); });
    const std::string mainName = options.answerFile ? "--answer" : "--program";
    const std::string oneName = options.functionOne ? "--f1" : "--answer (function one)";
    const std::string twoName = options.functionTwo ? "--f2" : "--answer (function two)";
    for (auto [panel, blocks, name] : {std::tuple{Panel::MainPanel, &programs.main, &mainName},
                                       std::tuple{Panel::FunctionOne, &programs.functionOne, &oneName},
                                       std::tuple{Panel::FunctionTwo, &programs.functionTwo, &twoName}}) {
        if (std::string error = placer.Place(panel, *blocks, *name); !error.empty()) {
            err << kPrefix << error << "\n";
            return kRunExitBadInput;
        }
    }
    if (cm->GetCurrentPanel() != cm->mainPanel.get()) {
        cm->ShowMainPanel();
        Engine::RunFor(CommandManager::kPanelSwitchDelay + 0.1f);
    }
    Engine::RunFrames(2);

    if (options.speed == 2) {
        for (GameObject* button : {cm->fastForwardButtonx1.get()})
            if (ButtonCanBePressed(button)) engine::Input::Click(button);
        Engine::RunFrames(1);
    }

    // The game server of the Local environment, and a guest to send as (once the
    // program is in place: bad input ends the run before any server starts).
    std::unique_ptr<LocalGameServer> gameServer;
    if (options.localServer && !session.dataFolder().empty()) {
        LocalGameServer::Options serverOptions;
        serverOptions.dataFolder = session.dataFolder();
        serverOptions.port = options.serverPort;
        serverOptions.settings = EnvironmentSettings::Load(EnvironmentSettings::DefaultFile());
        std::string error;
        gameServer = LocalGameServer::Start(serverOptions, error);
        if (!gameServer) {
            err << kPrefix << error << "; the play is not sent\n";
        } else {
            err << kPrefix << gameServer->description() << "\n";
            gameServer->UseForThisRun();
            if (std::string problem = SignInForPlay(); !problem.empty()) err << kPrefix << problem << "\n";
        }
    }

    account->hasServer = gameServer != nullptr;

    // ---- the run ----
    RobotEventLog events;
    RunEnding ending = RunEnding::RunDisabled;
    float pressedAt = Time::time();
    float endedAt = pressedAt;
    GameObject* runButton = MultiplayerManager::instance ? MultiplayerManager::instance->runButtonSingle.get() : nullptr;
    // Physics steps (50 a second) and frames (60 a second) repeat the same pattern every 6
    // frames, and a trigger volume is noticed only in a frame with a step: pressing at the same
    // place in that pattern makes a play's timing depend on the play alone.
    while (Time::frameCount() % kFramesPerPhysicsCycle != 0) Engine::Frame();
    if (ButtonCanBePressed(runButton)) {
        engine::Input::Click(runButton);
        Engine::Frame();
        events.Poll();
        pressedAt = Time::time();
        endedAt = pressedAt;
        // The limit is counted on the exact clock: a float second counter cannot tell frames
        // apart to the frame after a minute and a half.
        const double pressedAtExact = Time::timeExact();
        if (!cm->areCommandsRunning) {
            std::optional<float> wonAt;
            while (true) {
                if (result->isGameEnd) {
                    ending = RunEnding::Won;
                    wonAt = Time::time();
                    break;
                }
                if (cm->areCommandsRunning) {
                    ending = events.Saw("collected bad crystal") ? RunEnding::ResetByBadCrystal : RunEnding::ProgramEnded;
                    break;
                }
                if (cm->mainRunTask.done()) {
                    ending = RunEnding::ProgramEnded;
                    break;
                }
                if (Time::timeExact() - pressedAtExact + 1e-6 >= options.maxSeconds) {
                    ending = RunEnding::Timeout;
                    break;
                }
                Engine::Frame();
                events.Poll();
            }
            endedAt = Time::time();
            if (wonAt) {
                // On to the end of the game: the clock stops when the end sequence starts.
                RunFramesUntil([result] { return !result->continueRunningTime; }, kGameEndLimit);
                Engine::RunFrames(2);
                events.Poll();
            }
        }
    }

    // ---- what the player sees ----
    nlohmann::ordered_json report;
    report["ending"] = RunEndingName(ending);
    report["stars"] = result->GetResultStarCount();
    report["crystals"] = result->totalStars;
    report["crystalsInMap"] = result->totalStarsInMap;
    report["blocks"] = cm->entireListCommandCount;
    nlohmann::ordered_json robot = nullptr;
    if (PlayerController* local = cm->LocalPlayer()) {
        robot = nlohmann::ordered_json::object();
        robot["tile"] = {local->tileX, local->tileY, local->tileZ};
        robot["yaw"] = ReportedYaw(*local);
    }
    report["robot"] = robot;
    report["seconds"] = Millis(endedAt - pressedAt);
    report["events"] = events.events();

    // A play that was not won ends as a player leaves it: the pause panel, then "leave", which
    // records the program as one more attempt and sends the play as incomplete.
    if (ending != RunEnding::Won) LeaveTheStage();
    if (gameServer) AwaitTheSend(*account, kSendLimit);
    report["trials"] = cm->resultTrials;
    report["entireTrial"] = account->lastSentEntireTrial ? nlohmann::ordered_json(*account->lastSentEntireTrial)
                                                         : nlohmann::ordered_json(nullptr);
    // The id the game server gave the play; null when it was not taken (or there is no server).
    report["resultId"] = account->lastResultId > 0 ? nlohmann::ordered_json(account->lastResultId)
                                                   : nlohmann::ordered_json(nullptr);
    out << report.dump() << "\n";
    return kRunExitCompleted;
}
