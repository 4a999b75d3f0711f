/*
 * Builds each named model as a list of coloured shapes, computed afresh from the pose on every
 * call. Build looks the name up in a table and runs the matching builder on a Sketch, which
 * multiplies every part's matrix by the current group and its colour by the pose's tint before
 * appending it to the caller's list. Builders that move or lean whole groups of parts set the
 * group, add the parts, and put the old group back at the end. Nothing is kept between calls, so
 * all movement comes from the scene clock, the time in the state and the state's name.
 */
#include "render/ModelLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace render {
namespace {
using engine::Color;
using engine::Quaternion;
using engine::Vector3;

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Short names for the transforms below. A product applies its rightmost factor first, so T * R * S
// sizes the unit shape, turns it about its own centre and then moves it into place. Angles are in
// degrees.
Mat4 T(float x, float y, float z) { return Mat4::translation({x, y, z}); }
Mat4 S(float x, float y, float z) { return Mat4::scale({x, y, z}); }
Mat4 R(float ex, float ey, float ez) { return Mat4::rotation(Quaternion::Euler(ex, ey, ez)); }

// Collects parts under a current group transform.
struct Sketch {
    // The caller's list, held by reference: parts are appended to what is already there.
    std::vector<ModelPart>& out;
    Color tint;
    // Applied after each part's own matrix. A builder that changes it affects the parts added from
    // then on, not the earlier ones.
    Mat4 group;
    // The tint multiplies all four channels, alpha included, so a half-transparent tint also makes
    // the solid parts half transparent. A white tint leaves colours as they are.
    void add(Mesh m, const Mat4& local, Color c, bool unlit = false) {
        out.push_back(ModelPart{m, group * local, mul(c, tint), unlit});
    }
    // A shape of the given size centred at (x, y, z).
    void at(Mesh m, float x, float y, float z, float sx, float sy, float sz, Color c, bool unlit = false) {
        // Scaling comes first, so the size does not stretch the offset, and (x, y, z) is the
        // centre of the shape, not its base.
        add(m, T(x, y, z) * S(sx, sy, sz), c, unlit);
    }
};

float wave(float t, float speed) { return std::sin(t * speed); }

// The kind of movement after the "boy_" / "girl_" prefix.
std::string motionOf(const std::string& state) {
    // Cuts at the first underscore: "boy_walk" gives "walk". A state without one is returned
    // whole, so an empty state stays empty, matches no movement in robot and leaves it idling.
    auto us = state.find('_');
    return us == std::string::npos ? state : state.substr(us + 1);
}

// The body's top lies inside the top slab (which is wider and reaches below the body's top
// edges), so the body is drawn without it.
void tileBody(Sketch& s, Color top, Color side, float topThickness = 0.16f) {
    // The body reaches from -1.0 up to -0.04 and the slab from -topThickness up to 0. At the
    // default 0.16 the slab covers the body's open top with room to spare; a thinner slab may not,
    // so it gets the closed Bevel.
    s.at(topThickness >= 0.16f ? Mesh::BevelBase : Mesh::Bevel, 0, -0.52f, 0, 0.96f, 0.96f, 0.96f, side);
    s.at(Mesh::Bevel, 0, -topThickness * 0.5f, 0, 1.0f, topThickness, 1.0f, top);
}

bool checker(const ModelPose& p) {
    // In C++ the remainder of a negative number is negative or zero, so 2 is added before the
    // second remainder. For x = -1, z = 0: k = -1, -1 % 2 = -1, plus 2 is 1, an odd square just
    // like k = 1.
    long k = std::lround(p.worldPosition.x) + std::lround(p.worldPosition.z);
    return (k % 2 + 2) % 2 == 0;
}

void floorTile(Sketch& s, const ModelPose& p) {
    Color grass = checker(p) ? Color{0.47f, 0.80f, 0.38f, 1} : Color{0.41f, 0.73f, 0.33f, 1};
    tileBody(s, grass, {0.62f, 0.45f, 0.30f, 1});
}

void brokenTile(Sketch& s, const ModelPose&) {
    tileBody(s, {0.90f, 0.76f, 0.52f, 1}, {0.60f, 0.47f, 0.34f, 1});
    const Color crack{0.35f, 0.25f, 0.18f, 1};
    // The cracks are 0.02 thick and centred at 0.005, so their tops stand 0.015 above the tile.
    // Level with the tile's face they would flicker against it.
    s.add(Mesh::Box, T(-0.1f, 0.005f, 0.05f) * R(0, 35, 0) * S(0.62f, 0.02f, 0.05f), crack);
    s.add(Mesh::Box, T(0.16f, 0.005f, -0.14f) * R(0, -40, 0) * S(0.36f, 0.02f, 0.045f), crack);
    s.add(Mesh::Box, T(0.12f, 0.005f, 0.22f) * R(0, 70, 0) * S(0.28f, 0.02f, 0.04f), crack);
}

void rockTile(Sketch& s, const ModelPose& p) {
    floorTile(s, p);
    const Color rock{0.58f, 0.58f, 0.62f, 1}, dark{0.46f, 0.46f, 0.5f, 1};
    s.add(Mesh::Bevel, T(0.02f, 0.24f, 0) * R(8, 25, -6) * S(0.62f, 0.5f, 0.56f), rock);
    s.add(Mesh::Bevel, T(-0.26f, 0.1f, 0.24f) * R(0, -20, 10) * S(0.26f, 0.22f, 0.24f), dark);
}

void waterTile(Sketch& s, const ModelPose& p) {
    s.at(Mesh::Bevel, 0, -0.6f, 0, 0.96f, 0.8f, 0.96f, {0.55f, 0.42f, 0.30f, 1});
    // The world x shifts the phase, so tiles next to each other along x ripple out of step. The
    // surface is 0.03 above the slab's centre and so moves between -0.19 and -0.15, which keeps it
    // above the bed's top at -0.2.
    float ripple = 0.02f * wave(p.time + p.worldPosition.x, 2.0f);
    s.at(Mesh::Box, 0, -0.2f + ripple, 0, 0.98f, 0.06f, 0.98f, {0.30f, 0.62f, 0.95f, 0.85f});
}

void treeTile(Sketch& s, const ModelPose& p) {
    floorTile(s, p);
    s.at(Mesh::Cylinder, 0, 0.18f, 0, 0.14f, 0.36f, 0.14f, {0.55f, 0.36f, 0.2f, 1});
    // The lower cone spans 0.31 to 0.93 and the upper one 0.67 to 1.13. They overlap each other
    // and the trunk, which ends at 0.36, so no gap shows.
    s.at(Mesh::Cone, 0, 0.62f, 0, 0.62f, 0.62f, 0.62f, {0.22f, 0.6f, 0.3f, 1});
    s.at(Mesh::Cone, 0, 0.9f, 0, 0.44f, 0.46f, 0.44f, {0.28f, 0.7f, 0.36f, 1});
}

void goalTile(Sketch& s, const ModelPose&) { tileBody(s, {1.0f, 0.86f, 0.35f, 1}, {0.62f, 0.45f, 0.30f, 1}); }

void fallingBlock(Sketch& s, const ModelPose&) {
    s.at(Mesh::Bevel, 0, 0, 0, 0.9f, 0.9f, 0.9f, {0.55f, 0.52f, 0.5f, 1});
    s.at(Mesh::Bevel, 0.12f, 0.3f, 0.1f, 0.4f, 0.34f, 0.4f, {0.48f, 0.45f, 0.44f, 1});
}

// A flat yellow arrowhead pointing along +z, centred at the origin of `at`.
void robotFrontMark(Sketch& s, const Mat4& at) {
    const Color mark{1.0f, 0.93f, 0.3f, 1};  // a lemon yellow, apart from the stars' gold
    // The quarter turn about x lays the upright cone down along z. Since the scale acts before it,
    // 0.22 becomes the length of the arrow and 0.02 its height above the surface.
    s.add(Mesh::Cone, at * R(90, 0, 0) * S(0.32f, 0.22f, 0.02f), mark, true);
}

// Works in two steps: the motion sets a handful of angles and offsets, then one fixed set of parts
// is placed with them. A new motion needs only another branch, and whatever it leaves alone keeps
// its resting value. Angles are in degrees; L is the side at negative x.
void robot(Sketch& s, const ModelPose& p, bool girl) {
    const Color white{0.95f, 0.96f, 1.0f, 1};
    const Color accent = girl ? Color{1.0f, 0.47f, 0.66f, 1} : Color{0.27f, 0.58f, 0.98f, 1};
    const Color visor{0.12f, 0.16f, 0.32f, 1};
    Color eye{0.45f, 0.95f, 1.0f, 1};
    const Color joint{0.55f, 0.6f, 0.7f, 1};
    std::string m = motionOf(p.state);
    float t = p.stateTime;
    float bob = 0.012f * wave(p.time, 3.0f);
    float legL = 0, legR = 0, armL = 0, armR = 0, armSideL = 0, armSideR = 0;
    float lean = 0, squash = 1, headTilt = 0, lift = 0, spin = 0;
    Color body = white;
    if (m == "walk") {
        // 1.6 full strides a second. Each arm swings against the leg on its own side, and the
        // absolute value in bob gives two rises per stride, one for each step.
        float c = t * 2 * engine::kPi * 1.6f;
        legL = 28 * std::sin(c);
        legR = -legL;
        armL = -30 * std::sin(c);
        armR = -armL;
        bob = 0.03f * std::fabs(std::sin(c));
        lean = 6;
    } else if (m == "jump") {
        // The pose lasts 0.65 seconds and then holds at u = 1, where the sines are back at about
        // zero. The body crouches to 0.91 of its height, stretches to 1.06 in the air and lands at
        // 0.925, easing back to 1. The jump's own height is not added here, as lift stays 0.
        float u = std::clamp(t / 0.65f, 0.0f, 1.0f);
        squash = u < 0.15f ? 1 - 0.6f * u : (u < 0.85f ? 1.06f : 1 - 0.5f * (1 - u));
        armSideL = armSideR = 150 * std::sin(u * engine::kPi);
        legL = legR = -20 * std::sin(u * engine::kPi);
        bob = 0;
    } else if (m == "turn") {
        armSideL = armSideR = 25;
        lean = 3;
    } else if (m == "take") {
        float u = std::clamp(t / 0.5f, 0.0f, 1.0f);
        // Rises from 0 to 1 in the first quarter second and falls back in the next, so the bow,
        // the reach and the eye colour start and end at rest together.
        float k = std::sin(u * engine::kPi);
        lean = 28 * k;
        armL = armR = -70 * k;
        eye = mix(eye, {1.0f, 0.95f, 0.4f, 1}, k);
    } else if (m == "win") {
        lift = 0.14f * std::fabs(std::sin(t * 6.0f));
        armSideL = 160 + 15 * wave(t, 12);
        armSideR = 160 - 15 * wave(t, 12);
        spin = 25 * wave(t, 3);
        eye = {1.0f, 0.9f, 0.3f, 1};
        bob = 0;
    } else if (m == "lose") {
        headTilt = 22;
        lean = 8;
        armSideL = armSideR = -5;
        body = {0.78f, 0.8f, 0.86f, 1};
        eye = {0.45f, 0.55f, 0.7f, 1};
        bob = 0.004f * wave(t, 30);
    }
    // The shadow and the floor mark are added before the group changes, so they stay on the ground
    // while the body bobs, hops and spins. The hop narrows the shadow, from 0.56 to 0.42 at the
    // full lift of 0.14.
    Mat4 base = s.group;
    // Soft shadow on the floor.
    s.at(Mesh::Cylinder, 0, 0.005f, 0, 0.56f - lift, 0.01f, 0.56f - lift, {0.1f, 0.15f, 0.1f, 0.25f});
    // The way it faces, on the floor in front of its feet: seen from every side of the map.
    robotFrontMark(s, T(0, 0.012f, 0.39f));
    // The squash acts first and about the origin, where the feet are, so the robot shortens
    // towards the floor instead of sinking into it.
    s.group = base * T(0, bob + lift, 0) * R(0, spin, 0) * S(1, squash, 1);
    // Legs and feet, swinging from the hips.
    for (int side = -1; side <= 1; side += 2) {
        float swing = side < 0 ? legL : legR;
        // The turn happens at the hip, 0.22 up, and the leg and foot hang below that point. They
        // are placed from the unleaned group, so leaning the torso does not drag the feet.
        Mat4 hip = T(side * 0.12f, 0.22f, 0) * R(swing, 0, 0);
        s.add(Mesh::Cylinder, hip * T(0, -0.1f, 0) * S(0.12f, 0.2f, 0.12f), joint);
        s.add(Mesh::Bevel, hip * T(0, -0.19f, 0.03f) * S(0.16f, 0.08f, 0.22f), accent);
    }
    // Leaning pivots at hip height. Arms and head are built on this matrix and follow the lean.
    Mat4 torso = s.group * T(0, 0.22f, 0) * R(lean, 0, 0);
    s.group = torso;
    s.at(Mesh::Bevel, 0, 0.16f, 0, 0.44f, 0.34f, 0.34f, body);
    s.at(Mesh::Bevel, 0, 0.15f, 0.16f, 0.26f, 0.16f, 0.04f, accent);
    s.at(Mesh::Sphere, 0, 0.15f, 0.185f, 0.07f, 0.07f, 0.03f, {1, 1, 1, 1}, true);
    // Backpack of the space suit.
    s.at(Mesh::Bevel, 0, 0.18f, -0.2f, 0.3f, 0.26f, 0.1f, accent);
    // Arms from the shoulders.
    for (int side = -1; side <= 1; side += 2) {
        float fwd = side < 0 ? armL : armR;
        float out = side < 0 ? armSideL : armSideR;
        // Multiplying by side mirrors the sideways angle, so one positive value lifts both arms
        // outwards. Each shoulder starts again from torso, or the second arm would hang from the
        // first.
        Mat4 shoulder = torso * T(side * 0.27f, 0.28f, 0) * R(fwd, 0, side * out);
        s.group = shoulder;
        s.at(Mesh::Sphere, 0, 0, 0, 0.11f, 0.11f, 0.11f, accent);
        s.at(Mesh::Cylinder, 0, -0.12f, 0, 0.09f, 0.2f, 0.09f, joint);
        s.at(Mesh::Sphere, 0, -0.24f, 0, 0.12f, 0.12f, 0.12f, body);
    }
    // Head with its visor, eyes and antenna.
    s.group = torso * T(0, 0.34f, 0) * R(headTilt, 0, 0);
    s.at(Mesh::Bevel, 0, 0.19f, 0, 0.54f, 0.38f, 0.44f, body);
    s.at(Mesh::Bevel, 0, 0.18f, 0.2f, 0.42f, 0.24f, 0.06f, visor);
    float blink = std::fmod(p.time + p.worldPosition.x * 0.37f, 3.7f) < 0.12f ? 0.2f : 1.0f;
    // The blink scales the height alone, so the eye closes from 0.1 to a slit of 0.02 without
    // getting narrower.
    s.at(Mesh::Sphere, -0.1f, 0.19f, 0.235f, 0.08f, 0.1f * blink, 0.03f, eye, true);
    s.at(Mesh::Sphere, 0.1f, 0.19f, 0.235f, 0.08f, 0.1f * blink, 0.03f, eye, true);
    s.at(Mesh::Cylinder, -0.29f, 0.19f, 0, 0.08f, 0.14f, 0.14f, accent);
    s.add(Mesh::Cylinder, T(-0.29f, 0.19f, 0) * R(0, 0, 90) * S(0.14f, 0.06f, 0.14f), accent);
    s.add(Mesh::Cylinder, T(0.29f, 0.19f, 0) * R(0, 0, 90) * S(0.14f, 0.06f, 0.14f), accent);
    // A smile under the eyes, and the same mark as on the floor on top of the head.
    s.at(Mesh::Box, 0, 0.1f, 0.235f, 0.14f, 0.03f, 0.02f, eye, true);
    s.at(Mesh::Box, -0.085f, 0.115f, 0.235f, 0.03f, 0.045f, 0.02f, eye, true);
    s.at(Mesh::Box, 0.085f, 0.115f, 0.235f, 0.03f, 0.045f, 0.02f, eye, true);
    // The head's top is at 0.38, so at 0.385 the mark lies just clear of it. It is drawn at 0.8 of
    // the floor mark's size.
    robotFrontMark(s, T(0, 0.385f, 0.1f) * S(0.8f, 1, 0.8f));
    s.at(Mesh::Cylinder, 0, 0.42f, 0, 0.025f, 0.1f, 0.025f, joint);
    // Swings between 0.5 and 1, so the tip dims and recovers but does not get brighter than its
    // own colour.
    float glow = 0.75f + 0.25f * wave(p.time, 4.0f);
    Color tip = mix(accent, Color{1, 1, 1, 1}, 0.3f);
    s.at(Mesh::Sphere, 0, 0.49f, 0, 0.08f, 0.08f, 0.08f, {tip.r * glow, tip.g * glow, tip.b * glow, 1}, true);
    if (girl) {
        // A bow beside the antenna.
        s.add(Mesh::Cone, T(0.1f, 0.41f, 0) * R(0, 0, 90) * S(0.1f, 0.12f, 0.1f), accent);
        s.add(Mesh::Cone, T(0.22f, 0.41f, 0) * R(0, 0, -90) * S(0.1f, 0.12f, 0.1f), accent);
        // The knot sits at 0.16, where the two cones, each 0.12 long, meet: 0.1 + 0.06 and 0.22 -
        // 0.06.
        s.at(Mesh::Sphere, 0.16f, 0.41f, 0, 0.06f, 0.06f, 0.06f, tip);
    }
    s.group = base;
}

void crystal(Sketch& s, const ModelPose& p, bool good) {
    bool ready = p.state.find("Ready") != std::string::npos;
    float spin = p.time * (ready ? 180.0f : 50.0f);
    float hover = 0.5f + 0.05f * wave(p.time, 2.4f) + (ready ? 0.06f : 0);
    // Grows a ready crystal to between 1.10 and 1.20 of its size, pulsing; any other state leaves
    // it at 1. The shadow below is added outside this scaling and keeps its size.
    float k = ready ? 1.15f + 0.05f * wave(p.time, 10) : 1.0f;
    Color c = good ? Color{0.35f, 0.86f, 1.0f, 1} : Color{0.86f, 0.18f, 0.36f, 1};
    s.at(Mesh::Cylinder, 0, 0.01f, 0, 0.38f, 0.01f, 0.38f, {0.1f, 0.15f, 0.2f, 0.22f});
    Mat4 g = s.group;
    s.group = g * T(0, hover, 0) * R(0, spin, 0) * S(k, k, k);
    s.at(Mesh::Gem, 0, 0, 0, 0.34f, 0.56f, 0.34f, c);
    if (!good) {
        // Four spikes a quarter turn apart. Reading from the right: the cone is sized, tipped over
        // to point along +x, pushed out to 0.17 and then turned about the crystal's axis.
        for (int i = 0; i < 4; ++i)
            s.add(Mesh::Cone, R(0, 90.0f * i, 0) * T(0.17f, 0.04f, 0) * R(0, 0, -90) * S(0.1f, 0.16f, 0.1f),
                  {0.35f, 0.08f, 0.2f, 1});
    } else {
        s.at(Mesh::Gem, 0, 0.02f, 0, 0.18f, 0.3f, 0.18f, {0.8f, 0.98f, 1.0f, 1}, true);
    }
    if (ready) s.at(Mesh::Sphere, 0, 0, 0, 0.62f, 0.62f, 0.62f, {c.r, c.g, c.b, 0.28f}, true);
    s.group = g;
}

void magicBox(Sketch& s, const ModelPose& p) {
    const Color wood{0.62f, 0.38f, 0.88f, 1}, band{1.0f, 0.8f, 0.25f, 1};
    float jiggle = 2.0f * wave(p.time + p.worldPosition.x, 5.0f);
    Mat4 g = s.group;
    // Rocks by up to 2 degrees about the origin, so the box tips on its base. The gem above is in
    // the same group and rocks with it.
    s.group = g * R(0, 0, jiggle);
    s.at(Mesh::Bevel, 0, 0.26f, 0, 0.58f, 0.5f, 0.58f, wood);
    s.at(Mesh::Bevel, 0, 0.53f, 0, 0.64f, 0.1f, 0.64f, band);
    // The bands are 0.6 across against the wood's 0.58 and so stand out 0.01 on each side, which
    // keeps their faces apart.
    s.at(Mesh::Box, 0, 0.26f, 0, 0.6f, 0.08f, 0.6f, band);
    s.at(Mesh::Box, 0, 0.26f, 0, 0.1f, 0.52f, 0.6f, band);
    s.add(Mesh::Gem, T(0, 0.75f + 0.04f * wave(p.time, 3), 0) * R(0, p.time * 90, 0) * S(0.16f, 0.24f, 0.16f),
          {1.0f, 0.95f, 0.5f, 1}, true);
    s.group = g;
}

void floorSwitch(Sketch& s, const ModelPose& p) {
    // Brings the sine from -1..1 to 0..1, the range mix needs to stay between its two colours.
    float pulse = 0.5f + 0.5f * wave(p.time, 3.0f);
    s.at(Mesh::Cylinder, 0, 0.02f, 0, 0.74f, 0.04f, 0.74f, {0.3f, 0.32f, 0.4f, 1});
    s.at(Mesh::Cylinder, 0, 0.06f, 0, 0.5f, 0.06f, 0.5f, mix({1.0f, 0.55f, 0.2f, 1}, {1.0f, 0.85f, 0.3f, 1}, pulse));
    s.at(Mesh::Ring, 0, 0.06f, 0, 0.86f, 0.5f, 0.86f, {1.0f, 0.9f, 0.5f, 1});
}

void door(Sketch& s, const ModelPose& p) {
    bool open = p.state.find("open") != std::string::npos || p.state.find("Open") != std::string::npos;
    float u = open ? std::clamp(p.stateTime / 0.8f, 0.0f, 1.0f) : 0.0f;
    // Eases in and out: u = 0.25 gives 0.156, 0.5 gives 0.5, and the speed is zero at both ends.
    float sink = u * u * (3 - 2 * u);
    const Color post{0.45f, 0.5f, 0.62f, 1}, panel{1.0f, 0.6f, 0.22f, 1}, bar{0.95f, 0.85f, 0.4f, 1};
    s.at(Mesh::Bevel, -0.44f, 0.5f, 0, 0.14f, 1.0f, 0.2f, post);
    s.at(Mesh::Bevel, 0.44f, 0.5f, 0, 0.14f, 1.0f, 0.2f, post);
    s.at(Mesh::Bevel, 0, 1.02f, 0, 1.02f, 0.12f, 0.24f, post);
    // A fully sunk panel has no height left, so it is dropped rather than drawn flat.
    if (sink < 0.999f) {
        // The panel sinks and shrinks together. Closed, it spans 0.02 to 0.92; at sink = 0.5 its
        // height is 0.45 and its centre -0.23, so its top is already at -0.005, just under the
        // floor.
        float y = 0.47f - sink * 0.95f;
        float h = 0.9f * (1 - sink);
        s.at(Mesh::Bevel, 0, y - 0.45f * sink, 0, 0.74f, h, 0.1f, panel);
        for (int i = -1; i <= 1; ++i) s.at(Mesh::Box, i * 0.22f, y - 0.45f * sink, 0, 0.06f, h * 0.9f, 0.13f, bar);
    }
    // A light on top: red while closed, green once open.
    s.at(Mesh::Sphere, 0, 1.12f, 0, 0.1f, 0.1f, 0.1f, open ? Color{0.3f, 1.0f, 0.4f, 1} : Color{1.0f, 0.3f, 0.25f, 1}, true);
}

void goalFlag(Sketch& s, const ModelPose& p) {
    goalTile(s, p);
    const Color pole{0.9f, 0.9f, 0.95f, 1}, cloth{1.0f, 0.36f, 0.3f, 1};
    s.at(Mesh::Cylinder, 0, 0.04f, 0, 0.5f, 0.08f, 0.5f, {0.95f, 0.75f, 0.25f, 1});
    s.at(Mesh::Cylinder, 0, 0.6f, 0, 0.05f, 1.1f, 0.05f, pole);
    s.at(Mesh::Sphere, 0, 1.17f, 0, 0.09f, 0.09f, 0.09f, {1.0f, 0.85f, 0.3f, 1});
    // The cloth in strips that wave.
    const int n = 5;
    float x = 0.02f;
    for (int i = 0; i < n; ++i) {
        float w = 0.1f;
        // Each strip lags the one before by 0.9 radians, so the wave runs outwards from the pole.
        // The swing grows from 3.6 degrees at the first strip to 18 at the last. The product is a
        // float by the time it is divided, so (i + 1) / n is not cut to an integer.
        float a = 18 * std::sin(p.time * 5 - i * 0.9f) * (i + 1) / n;
        float z = 0.04f * std::sin(p.time * 5 - i * 0.9f) * i;
        Color c = (i % 2 == 0) ? cloth : Color{1.0f, 0.5f, 0.4f, 1};
        // The extra 0.01 of width makes neighbouring strips overlap, hiding the seams as they
        // turn.
        s.add(Mesh::Box, T(x + w * 0.5f, 0.93f - i * 0.015f, z) * R(0, a, 0) * S(w + 0.01f, 0.34f - i * 0.03f, 0.02f), c);
        x += w;
    }
}

void planetBase(Sketch& s, const ModelPose& p) {
    const Color rock{0.6f, 0.5f, 0.66f, 1}, top{0.55f, 0.78f, 0.6f, 1}, water{0.4f, 0.72f, 1.0f, 0.75f};
    s.at(Mesh::Cylinder, 0, -0.08f, 0, 2.0f, 0.16f, 2.0f, top);
    // Turned upside down, the cone spans -0.15 to -1.65, its wide end just inside the slab, which
    // ends at -0.16.
    s.add(Mesh::Cone, T(0, -0.9f, 0) * R(180, 0, 0) * S(2.0f, 1.5f, 2.0f), rock);
    float r = 2.12f + 0.02f * wave(p.time, 1.5f);
    s.at(Mesh::Cylinder, 0, -0.12f, 0, r, 0.05f, r, water);
    // A white flash that fades over the first second of a Reset state: 0.25 seconds in, it is
    // 0.75.
    float glow = p.state.find("Reset") != std::string::npos ? std::clamp(1 - p.stateTime, 0.0f, 1.0f) : 0;
    s.add(Mesh::Gem, T(0, -1.9f, 0) * R(180, p.time * 30, 0) * S(0.5f, 0.8f, 0.5f),
          mix({0.5f, 0.9f, 1.0f, 1}, {1, 1, 1, 1}, glow), true);
}

void ringModel(Sketch& s, const ModelPose&) {
    s.add(Mesh::Ring, R(8, 0, 0) * S(0.55f, 0.2f, 0.55f), {0.86f, 0.82f, 1.0f, 1});
}

void fire(Sketch& s, const ModelPose& p) {
    // Flickers between 0.7 and 1. Each flame is centred at half its height, so it shrinks from the
    // top and its base stays at 0.
    float f = 0.85f + 0.15f * wave(p.time + p.worldPosition.z, 17.0f);
    s.at(Mesh::Cone, 0, 0.25f * f, 0, 0.5f, 0.5f * f, 0.5f, {1.0f, 0.45f, 0.1f, 0.9f}, true);
    s.at(Mesh::Cone, 0.05f, 0.2f * f, 0.02f, 0.3f, 0.4f * f, 0.3f, {1.0f, 0.85f, 0.2f, 0.95f}, true);
}

void headArrow(Sketch& s, const ModelPose& p) {
    // Head and shaft share this offset and so bob as one piece.
    float y = 0.08f * wave(p.time, 4.0f);
    s.add(Mesh::Cone, T(0, y, 0) * R(180, p.time * 90, 0) * S(0.3f, 0.3f, 0.3f), {1.0f, 0.85f, 0.2f, 1}, true);
    s.at(Mesh::Cylinder, 0, y + 0.25f, 0, 0.12f, 0.22f, 0.12f, {1.0f, 0.85f, 0.2f, 1}, true);
}

void cloud(Sketch& s, const ModelPose&) {
    const Color c{1, 1, 1, 0.95f};
    s.at(Mesh::Sphere, 0, 0, 0, 1.0f, 0.7f, 0.8f, c);
    s.at(Mesh::Sphere, 0.55f, -0.08f, 0, 0.7f, 0.5f, 0.6f, c);
    s.at(Mesh::Sphere, -0.55f, -0.1f, 0.05f, 0.66f, 0.46f, 0.56f, c);
    s.at(Mesh::Sphere, 0.15f, 0.22f, 0, 0.6f, 0.5f, 0.5f, c);
}

void sparkle(Sketch& s, const ModelPose& p) {
    for (int i = 0; i < 6; ++i) {
        // Six gems 60 degrees apart, the whole ring turning 120 degrees a second. Adding i to the
        // clock below puts each gem at another point of its swing, so they do not pulse together.
        float a = 60.0f * i + p.time * 120;
        float r = 0.3f + 0.1f * wave(p.time * 2 + i, 3);
        s.add(Mesh::Gem, R(0, a, 0) * T(r, 0.4f + 0.1f * wave(p.time + i, 5), 0) * S(0.08f, 0.14f, 0.08f),
              {1.0f, 0.92f, 0.45f, 1}, true);
    }
}

using Builder = std::function<void(Sketch&, const ModelPose&)>;
const std::map<std::string, Builder>& table() {
    // Built on the first call and shared from then on. A new model needs just an entry here: both
    // Build and Names read this map. "robot" becomes the girl when the state begins with "girl_";
    // the same text further in does not count.
    static const std::map<std::string, Builder> t = {
        {"floor_tile", floorTile},
        {"broken_tile", brokenTile},
        {"rock_tile", rockTile},
        {"water_tile", waterTile},
        {"tree_tile", treeTile},
        {"goal_tile", goalTile},
        {"falling_block", fallingBlock},
        {"robot", [](Sketch& s, const ModelPose& p) { robot(s, p, p.state.rfind("girl_", 0) == 0); }},
        {"robot_girl", [](Sketch& s, const ModelPose& p) { robot(s, p, true); }},
        {"crystal_good", [](Sketch& s, const ModelPose& p) { crystal(s, p, true); }},
        {"crystal_bad", [](Sketch& s, const ModelPose& p) { crystal(s, p, false); }},
        {"magic_box", magicBox},
        {"floor_switch", floorSwitch},
        {"door", door},
        {"goal_flag", goalFlag},
        {"planet_base", planetBase},
        {"ring", ringModel},
        {"fire", fire},
        {"head_arrow", headArrow},
        {"cloud", cloud},
        {"sparkle", sparkle},
    };
    return t;
}
}  // namespace

// Parts go after whatever out already holds, and an unknown name leaves it untouched, so one list
// can gather several models.
bool ModelLibrary::Build(const std::string& model, const ModelPose& pose, std::vector<ModelPart>& out) {
    auto it = table().find(model);
    if (it == table().end()) return false;
    Sketch s{out, pose.color, Mat4::identity()};
    it->second(s, pose);
    return true;
}

const std::vector<std::string>& ModelLibrary::Names() {
    // Copied from the table once, in the map's alphabetical order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [k, v] : table()) n.push_back(k);
        return n;
    }();
    return names;
}

}  // namespace render
