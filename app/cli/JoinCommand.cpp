#include "app/cli/JoinCommand.h"

#include "app/ExitCodes.h"
#include "app/InputFile.h"
#include "app/cli/HeadlessSession.h"
#include "app/play/ProgramPlacer.h"
#include "collab/GameSocket.h"
#include "collab/MultiplayerManager.h"
#include "collab/TeacherInvitation.h"
#include "config/GameConfig.h"
#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/CommandNotation.h"
#include "net/APICallHandler.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "model/StageDefinitionError.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "scenes/Scenes.h"
#include "telemetry/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

namespace {

constexpr const char* kPrefix = "velmora-cli join: ";
using Clock = std::chrono::steady_clock;

struct Question {
    int id = 0;
    std::vector<AnswerJSON> program;
};

int Yaw(const PlayerController& robot) {
    float yaw = robot.finalRotation.eulerAngles().y;
    if (yaw < 0) yaw += 360.0f;
    return static_cast<int>(std::lround(yaw)) % 360;
}

// Every robot of the scene as it stands, in the order the scene placed them.
nlohmann::ordered_json Robots(const CommandManager& cm) {
    nlohmann::ordered_json robots = nlohmann::ordered_json::array();
    for (const auto& ref : cm.playerControllers) {
        const PlayerController* robot = ref.get();
        if (!robot || !robot->gameObject()->activeInHierarchy()) continue;
        robots.push_back({{"amsID", robot->playerId}, {"tile", {robot->tileX, robot->tileY, robot->tileZ}}, {"yaw", Yaw(*robot)}});
    }
    return robots;
}

// Whether the started game lists this account as an observer (it has no robot to program).
bool WatchesOnly(const GameSocket& socket, int ownId) {
    const auto& game = socket.GetRoomDetailsJson();
    if (!game) return false;
    for (const UsersInRoomJson& member : game->playerList)
        if (member.amsID == ownId) return member.role.find("observer") != std::string::npos;
    return false;
}

}  // namespace

int JoinRoomAndPlay(const JoinOptions& options, std::ostream& out, std::ostream& err) {
    if (options.questions.empty() || options.questions.size() != options.stageFiles.size() ||
        options.questions.size() != options.programs.size()) {
        err << kPrefix << "give --question, --stage and --program once for every question, in the same order\n";
        return exitcode::kBadInput;
    }
    HeadlessSession session;
    std::vector<Question> questions;
    for (std::size_t i = 0; i < options.questions.size(); ++i) {
        std::string error;
        std::optional<std::string> text =
            ReadInputFile("--stage", options.stageFiles[i], MapDataInfo::kMaxDefinitionBytes, error);
        if (!text) {
            err << kPrefix << error << "\n";
            return exitcode::kBadInput;
        }
        try {
            (void)MapDataInfo::Parse(*text, options.stageFiles[i]);
        } catch (const StageDefinitionError& e) {
            err << kPrefix << "--stage " << e.what() << "\n";
            return exitcode::kBadInput;
        }
        CommandNotationResult parsed = ParseCommandNotation(options.programs[i]);
        if (!parsed.ok()) {
            err << kPrefix << "--program " << parsed.error << "\n";
            return exitcode::kBadInput;
        }
        if (std::string problem = ProgramPlacer::CheckSize("--program", parsed.commands); !problem.empty()) {
            err << kPrefix << problem << "\n";
            return exitcode::kBadInput;
        }
        // The game scene takes the question from its cache, as a question whose copy is current.
        if (session.dataFolder().empty() || !Scenes::CacheStageAsQuestion(options.questions[i], *text)) {
            err << kPrefix << "the question cache cannot be written\n";
            return exitcode::kGameFailed;
        }
        questions.push_back({options.questions[i], std::move(parsed.commands)});
    }

    // The game scene takes a question from its cache when its recorded checksum is the chosen
    // one; the room may start any of the given questions, so all of them carry the same one.
    if (auto* api = engine::Singleton<APICallHandler>::Instance())
        for (const Question& q : questions) api->UpdateChecksumById(q.id, GameDataCtx::chosenChecksum);

    GameConfig::SetSocketURL(options.socketUrl);
    Scenes::RegisterAll();
    auto* account = engine::Singleton<AccountManager>::Instance();
    account->SetToken(options.token);
    account->SetUserId(options.userId);
    account->SetAmsId(options.userId);
    account->SetDisplayName(options.displayName);
    account->SetRoomId("null");
    GameSocket* socket = engine::Singleton<GameSocket>::Instance();
    socket->StartSocketAndLogin();

    const auto deadline = Clock::now() + std::chrono::duration<double>(options.maxSeconds);
    std::string joinedRoom;
    std::size_t played = 0;
    int sentFor = 0;      // the question whose program went out
    bool reported = false;
    bool lastWon = false;
    bool enteredGame = false;   // this process has been inside the room's game
    bool reconnected = false;   // the offer to go back into a running game was taken
    bool startPressed = false;
    // What the player does, as it happens: on the standard error at the end, and at once in the
    // notes file when one is given (a script follows the game by it).
    std::ofstream notes;
    if (!options.notesFile.empty()) notes.open(options.notesFile, std::ios::app);
    auto note = [&](const std::string& text) {
        err << kPrefix << text << std::endl;
        if (notes) notes << text << std::endl;
    };
    while (played < questions.size()) {
        if (Clock::now() > deadline) {
            err << kPrefix << "time is up after " << played << " of " << questions.size() << " questions\n";
            // What the game last did, to tell where it stopped.
            const auto& records = Log::Instance().GetAllLogs();
            const std::size_t from = records.size() > 40 ? records.size() - 40 : 0;
            for (std::size_t i = from; i < records.size(); ++i) err << "  " << records[i].message << "\n";
            return exitcode::kGameFailed;
        }
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // An invitation: accepted at once.
        if (account->DisconnectedStatus() == 1 && account->RoomId() != "null" && account->RoomId() != joinedRoom) {
            joinedRoom = account->RoomId();
            socket->EnterRoom();
            note("joined room " + joinedRoom);
            if (options.pressStart && !startPressed) {
                socket->StartGame();
                startPressed = true;
                note("pressed the host's start button");
            }
        }
        if (!GameSocket::CheckIsInGameScene()) {
            // The room ended the game or removed the player after it started.
            if ((sentFor != 0 || enteredGame) && !socket->GetRoomDetailsJson()) {
                note("the room ended the game or removed this player");
                break;
            }
            // A game this player is part of is running (the game was restarted): the player
            // takes the offer to go back into it, as the reconnect button does.
            if (!reconnected && account->DisconnectedStatus() == 1 && socket->GetRoomDetails().status == "IN_GAME") {
                reconnected = true;
                note("going back into the running game");
                engine::GameObject::Create("ReconnectOffer")->AddComponent<TeacherInvitation>()->ReconnectToGame();
            }
            continue;
        }
        StageMapManager* map = StageMapManager::instance;
        CommandManager* cm = CommandManager::instance;
        StageResult* result = StageResult::instance;
        if (!map || !map->IsStageReady() || !cm || !result || !socket->GetRoomDetailsJson()) continue;
        enteredGame = true;
        const int question = account->ChosenStageId();
        if (sentFor != question && WatchesOnly(*socket, options.userId)) {
            sentFor = question;  // nothing to send; the runs are watched
            reported = false;
            note("watching question " + std::to_string(question));
        }
        if (sentFor != question) {
            // A script may hold the program back until it says the player sends.
            if (!options.sendAfterFile.empty() && !std::filesystem::exists(options.sendAfterFile)) continue;
            // No block can be taken while the game waits for its connection to come back.
            MultiplayerManager* screen = MultiplayerManager::instance;
            if (!socket->IsManagerOpen() || (screen && screen->IsReconnectingPanelShown())) continue;
            const Question* wanted = nullptr;
            for (const Question& q : questions)
                if (q.id == question) wanted = &q;
            if (!wanted) {
                err << kPrefix << "the room started question " << question << ", which was not given\n";
                return exitcode::kGameFailed;
            }
            engine::Engine::RunFrames(3);  // the palette settles
            ProgramPlacer placer(*cm, [](float seconds) { engine::Engine::RunFor(seconds); });
            if (std::string error = placer.Place(Panel::MainPanel, wanted->program, "--program"); !error.empty()) {
                err << kPrefix << error << "\n";
                return exitcode::kBadInput;
            }
            if (MultiplayerManager::instance) MultiplayerManager::instance->SendToServer();  // the send button
            sentFor = question;
            reported = false;
            note("sent the program of question " + std::to_string(question));
            continue;
        }
        // The shared run has ended: won, or every robot done without the win.
        const bool won = result->isGameEnd;
        const bool failed = cm->tryAgainButton && cm->tryAgainButton->activeInHierarchy();
        if (!reported && (won || failed)) {
            nlohmann::ordered_json line;
            line["question"] = question;
            line["ending"] = won ? "won" : "failed";
            line["robots"] = Robots(*cm);
            out << line.dump() << std::endl;
            reported = true;
            ++played;
            lastWon = won;
        }
    }
    // A won run is reported to the room by the result panel, a moment after the flag: the last
    // question's win must go out before the player leaves, or the room never hears of it.
    if (lastWon) {
        StageResult* result = StageResult::instance;
        while (result && !(result->resultPanelParent && result->resultPanelParent->activeSelf())) {
            if (Clock::now() > deadline) {
                err << kPrefix << "time is up before the win was reported to the room\n";
                return exitcode::kGameFailed;
            }
            engine::Engine::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result = StageResult::instance;
        }
        // The socket writes what was emitted while the frames run.
        const auto flushed = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < flushed) {
            engine::Engine::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return exitcode::kDone;
}
