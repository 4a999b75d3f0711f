#include "render/ModelLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using render::Mesh;
using render::ModelLibrary;
using render::ModelPart;
using render::ModelPose;

namespace {

// The flat arrowheads that show which way a robot faces: unlit cones lying about level (the
// head's one leans with the robot), their tips ahead of their bases.
std::vector<const ModelPart*> FrontMarks(const std::vector<ModelPart>& parts) {
    std::vector<const ModelPart*> marks;
    for (const auto& p : parts) {
        if (p.mesh != Mesh::Cone || !p.unlit) continue;
        engine::Vector3 tip = p.local.point({0, 0.5f, 0}), base = p.local.point({0, -0.5f, 0});
        if (std::abs(tip.y - base.y) < 0.1f && tip.z - base.z > 0.1f) marks.push_back(&p);
    }
    return marks;
}

}  // namespace

// A child must tell the robot's front from its back from any camera side: a mark on the floor
// ahead of its feet (seen when the body hides its face) and one on top of its head, in every
// state it can be shown in, for both robots.
TEST(RobotLook, FrontMarkedOnTheFloorAndOnTheHeadInEveryState) {
    const std::vector<std::string> states{"", "boy_idle", "boy_walk", "boy_jump", "boy_turn", "boy_take",
                                          "boy_win", "boy_lose", "girl_walk", "girl_win"};
    for (const std::string& model : {std::string("robot"), std::string("robot_girl")})
        for (const auto& state : states)
            for (float t : {0.0f, 0.3f}) {
                ModelPose pose;
                pose.state = state;
                pose.stateTime = t;
                pose.time = 1.3f;
                std::vector<ModelPart> parts;
                ASSERT_TRUE(ModelLibrary::Build(model, pose, parts));
                auto marks = FrontMarks(parts);
                SCOPED_TRACE(model + " " + state);
                ASSERT_EQ(marks.size(), 2u);
                engine::Vector3 floor = marks[0]->local.point({0, 0, 0}), head = marks[1]->local.point({0, 0, 0});
                if (floor.y > head.y) std::swap(floor, head);
                EXPECT_LT(floor.y, 0.05f);
                EXPECT_GT(floor.z, 0.25f) << "the floor mark lies in front of the feet";
                EXPECT_LT(floor.z, 0.5f) << "and on the robot's own tile";
                EXPECT_GT(head.y, 0.7f);
            }
}

// The face is on the front: the eyes and the smile are unlit parts ahead of the head's middle.
TEST(RobotLook, FaceLooksForward) {
    std::vector<ModelPart> parts;
    ASSERT_TRUE(ModelLibrary::Build("robot", ModelPose{}, parts));
    int faceParts = 0;
    for (const auto& p : parts) {
        engine::Vector3 c = p.local.point({0, 0, 0});
        if (p.unlit && c.y > 0.6f && c.y < 0.95f && c.z > 0.2f) ++faceParts;
    }
    EXPECT_GE(faceParts, 5) << "two eyes and a smile of three strokes";
}
