#pragma once

// Robot tests on real content stages: the runner's scene (tile world, objects, stage result,
// command manager, robots) with every robot dressed as a scene's would be: a boy and a girl
// body with their animation players, the space suit and the step sound. Moves are driven
// frame by frame on the simulated clock.

#include "core/RunnerFixture.h"

#include "core/PlayerController.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "shell/AudioManager.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace player_test {

using engine::GameObject;
using engine::Vector3;
using engine::Vector4;

// Direction codes of a start position.
inline constexpr int kUp = 1, kDown = 2, kLeft = 3, kRight = 4;

// What a completion callback saw.
struct Completion {
    int calls = 0;
    int frame = -1;    // frames after the move began
    float time = -1;   // clock at the (last) call
};

class PlayerTest : public runner_test::RunnerTest {
protected:
    int startFrame = 0;

    void SetUp() override {
        RunnerTest::SetUp();
        Log::Instance().Clear();
        engine::Preferences::SetInt("useSound", 1);
    }

    // A content stage with its robots (one in single-player play, all in collaborative play).
    void Stage(const std::string& file) {
        LoadStage(file);
        for (PlayerController* robot : robots) Dress(*robot);
    }

    static void Dress(PlayerController& robot) {
        GameObject* body = robot.playerObject.get();
        GameObject* girl = GameObject::Create("GirlBody", body);
        robot.girlAnimator = girl->AddComponent<engine::Animator>();
        GameObject* suit = GameObject::Create("SpaceSuit", body);
        robot.spaceSuitAnimator = suit->AddComponent<engine::Animator>();
        robot.walkingSound = robot.gameObject()->AddComponent<engine::AudioSource>();
        GameObject* arrow = GameObject::Create("HeadArrow", robot.gameObject());
        arrow->SetActive(false);
        robot.headArrow = arrow;
    }

    // Puts robot i on stage tile (x, y, z) facing the direction code, as a stage start would.
    void Place(int x, int y, int z, int directionCode, int i = 0) {
        robots.at(i)->SaveInitPosition(Vector4(float(x), float(y), float(z), float(directionCode)));
    }

    void EnableVolume(int i = 0) { robots.at(i)->playerCollider->SetEnabled(true); }

    // Marks the start of a move for Frames().
    void Begin() { startFrame = engine::Time::frameCount(); }
    // Frames since Begin(), counting the one being run.
    int Frames() const { return engine::Time::frameCount() - startFrame + (engine::Time::inFrame() ? 1 : 0); }
    PlayerController::Callback Track(Completion& c) {
        return [this, &c] {
            ++c.calls;
            c.frame = Frames();
            c.time = engine::Time::time();
        };
    }

    // Runs frames until the callback has been called (at most maxFrames); returns the frames run.
    int RunUntilDone(const Completion& c, int maxFrames = 600) {
        int n = 0;
        while (c.calls == 0 && n < maxFrames) {
            engine::Engine::RunFrames(1);
            ++n;
        }
        return n;
    }

    // The robot's own log lines, oldest first, without the "Class.Method : " prefix.
    static std::vector<std::string> RobotLog() {
        std::vector<std::string> out;
        for (const LogMessage& m : Log::Instance().GetAllLogs()) {
            if (m.message.rfind("PlayerController.", 0) != 0) continue;
            auto at = m.message.find(" : ");
            for (int i = 0; i < m.occurances; ++i)
                out.push_back(at == std::string::npos ? m.message : m.message.substr(at + 3));
        }
        return out;
    }

    static std::vector<std::string> States(const engine::Ref<engine::Animator>& animator) {
        return animator ? animator->playedStates() : std::vector<std::string>{};
    }
    static std::string LastState(const engine::Ref<engine::Animator>& animator) {
        auto states = States(animator);
        return states.empty() ? std::string() : states.back();
    }

    // The robot's scene position for a stage tile.
    static Vector3 SceneOf(float x, float y, float z) { return {x, z, y}; }

    static void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    AudioManager& Audio() const { return *engine::Singleton<AudioManager>::Instance(); }
    int TrackerEvents(const std::string& name, const std::string& itemType) const {
        int n = 0;
        for (const auto& e : Events().loggedEvents())
            if (e.name == name && !e.parameters.empty() && e.parameters[0].second == itemType) ++n;
        return n;
    }
};

}  // namespace player_test
