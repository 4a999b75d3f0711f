#pragma once

// The real game scene of a started collaborative game: the room saved as the socket saves it,
// the stage cached, the scene loaded and run until the stage is set up.

#include "CollabFixture.h"
#include "core/GameSceneFixture.h"

#include "collab/MultiplayerManager.h"
#include "core/PlayerController.h"
#include "model/CollaborationAnswerJson.h"
#include "model/CommandTypes.h"

#include <cmath>
#include <string>
#include <vector>

namespace collab_test {

struct RobotPlace {
    int x, y, z, yaw;
    bool operator==(const RobotPlace&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RobotPlace& p) {
    return out << "(" << p.x << "," << p.y << "," << p.z << " yaw " << p.yaw << ")";
}

class CollabSceneTest : public scene_test::GameSceneTest {
protected:
    GameSocket* socket = nullptr;

    // Loads the game scene for ownId in the room, on a content stage.
    bool OpenRoom(const std::vector<Member>& members, int ownId, const std::string& stage = "stage_08_two_friends.json",
                  int roomNum = 7, const std::string& roomStatus = "IN_GAME") {
        socket = SaveRoom(members, ownId, roomNum, roomStatus);
        CacheStage(scene_test::ContentStage(stage), "c");
        return LoadGameScene();
    }

    MultiplayerManager& mp() const { return *MultiplayerManager::instance; }

    std::vector<std::string> SentNames() const {
        std::vector<std::string> names;
        for (const auto& e : socket->sentEvents) names.push_back(e.name);
        return names;
    }
    int Sent(const std::string& name) const {
        int n = 0;
        for (const auto& e : socket->sentEvents) n += e.name == name;
        return n;
    }

    static RobotPlace PlaceOf(const PlayerController& robot) {
        // The robot turns its body; the robot's own object only moves.
        const engine::GameObject* body = robot.playerObject ? robot.playerObject.get() : robot.gameObject();
        float yaw = body->transform.localEulerAngles().y;
        int degrees = static_cast<int>(std::lround(yaw)) % 360;
        if (degrees < 0) degrees += 360;
        return {robot.tileX, robot.tileY, robot.tileZ, degrees};
    }
    std::vector<RobotPlace> Places() const {
        std::vector<RobotPlace> places;
        for (const auto& robot : map().playerControllers)
            if (robot && robot->gameObject()->activeSelf()) places.push_back(PlaceOf(*robot));
        return places;
    }

    // A shared run: each player's top-level moves in order.
    static nlohmann::ordered_json SharedRun(const std::vector<std::pair<int, std::vector<CommandActions>>>& programs) {
        CollaborationAnswerJson run;
        for (const auto& [id, moves] : programs) {
            CollaborationPlayerCommands entry;
            entry.amsID = id;
            int order = 0;  // 1-based
            for (CommandActions move : moves) {
                AnswerJSON answer;
                answer.order = ++order;
                answer.actionId = static_cast<int>(move);
                entry.answers.push_back(answer);
            }
            run.playerCommands.push_back(entry);
        }
        return nlohmann::ordered_json(run);
    }

    // What the socket does on "simulation_start" in the game scene.
    void StartSharedRun(const nlohmann::ordered_json& run) {
        socket->simulateUserJsonObject = run;
        cm().ReadyToRunCommands(run);
    }
};

}  // namespace collab_test
