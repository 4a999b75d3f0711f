/*
 * Each frame, the object tree is flattened into two lists of posed, coloured shapes, opaque and
 * transparent, which are then drawn with OpenGL. Draw() runs the passes in a fixed order: Visit()
 * fills the lists through Emit(), a camera is chosen, opaque copies go out in instanced batches,
 * DrawSky() fills the pixels left over, and transparent shapes are blended on top one by one. The
 * lists, the sort keys and the instance data are members reused from frame to frame, so they hold
 * only the current frame's content. Create() must have succeeded, with the GL context current,
 * before Draw() is called.
 */
#include "render/WorldRenderer.h"

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RenderEnvironment.h"
#include "engine/RenderHint.h"
#include "engine/Time.h"
#include "engine/UICanvas.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace render {
namespace {
using engine::Color;
using engine::Vector3;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform mat3 uNormal;
out vec3 vNormal;
out float vDist;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vNormal = uNormal * aNormal;
    vDist = length((uView * w).xyz);
    gl_Position = uViewProj * w;
}
)";

// The same for many copies of a shape in one draw: each copy's matrices, colour and unlit flag
// come with it (the attribute layout of MeshLibrary::DrawInstances).
const char* kInstancedVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormal;
layout(location = 9) in vec4 iColor;
layout(location = 10) in float iUnlit;
uniform mat4 uViewProj;
uniform mat4 uView;
out vec3 vNormal;
out float vDist;
flat out vec4 vColor;
flat out float vUnlit;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vNormal = iNormal * aNormal;
    vDist = length((uView * w).xyz);
    gl_Position = uViewProj * w;
    vColor = iColor;
    vUnlit = iUnlit;
}
)";

// The lighting of both: the colour and the unlit flag are a draw's (COLOR, UNLIT) or a copy's.
const char* kFragmentHead = R"(#version 330 core
uniform vec4 uColor;
uniform float uUnlit;
#define COLOR uColor
#define UNLIT uUnlit
)";
const char* kInstancedFragmentHead = R"(#version 330 core
flat in vec4 vColor;
flat in float vUnlit;
#define COLOR vColor
#define UNLIT vUnlit
)";
// Joined behind either head, so both programs light alike. uSunDir points the way the light
// travels, hence the minus sign. The ambient part runs from 0.6 on faces looking down to 1.0 on
// faces looking up. Fog also applies to unlit things: with start 10 and end 50, a point at
// distance 20 is a quarter fog colour. The max() keeps equal start and end from dividing by zero.
const char* kFragmentBody = R"(
in vec3 vNormal;
in float vDist;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on
out vec4 fragColor;
void main() {
    vec3 c = COLOR.rgb;
    if (UNLIT < 0.5) {
        vec3 n = normalize(vNormal);
        float sun = max(dot(n, -uSunDir), 0.0);
        float sky = 0.8 + 0.2 * n.y;
        c = COLOR.rgb * (uAmbient * sky + uSunColor * sun * 0.75);
    }
    if (uFog.z > 0.5) {
        float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, COLOR.a);
}
)";

// The sky: a gradient up the screen, on the pixels that nothing opaque covers. It lies on the
// far plane and is drawn after the opaque things, so pixels they filled are left alone.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out float vY;
void main() {
    vY = aPos.y * 0.5 + 0.5;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in float vY;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uSkyBottom, uSkyTop, smoothstep(0.0, 1.0, vY)), 1.0); }
)";

Mat4 localMatrix(const engine::GameObject& g) {
    return Mat4::trs(g.transform.localPosition, g.transform.localRotation, g.transform.localScale);
}

// Searches depth first, the object itself before its children. An inactive object hides its whole
// branch, and an animator that is disabled or has no current state is passed over. depth is the
// number of levels still allowed below: 3 reaches great-grandchildren.
const engine::Animator* findAnimatorBelow(const engine::GameObject* g, int depth) {
    if (!g->activeSelf()) return nullptr;
    if (auto* a = g->GetComponent<engine::Animator>())
        if (a->enabled() && !a->currentState().empty()) return a;
    if (depth == 0) return nullptr;
    for (auto& c : g->children())
        if (auto* a = findAnimatorBelow(c.get(), depth - 1)) return a;
    return nullptr;
}

// The animator that drives an object's look: its own, one below it, or the nearest above.
const engine::Animator* animatorFor(const engine::GameObject* g) {
    if (auto* a = findAnimatorBelow(g, 3)) return a;
    // Only reached when nothing below matched. Ancestors need no active check here, because
    // Visit() never descends into an inactive object.
    for (const engine::GameObject* p = g->parent(); p; p = p->parent())
        if (auto* a = p->GetComponent<engine::Animator>())
            if (a->enabled() && !a->currentState().empty()) return a;
    return nullptr;
}

// Seconds since the newest Play or CrossFade, scaled by the animator's speed: started at 10, now
// 12, speed 1.5 gives 3. Other calls in the history are skipped. With no such call the clock
// itself is returned, so the state still moves.
float stateTime(const engine::Animator& a, float now) {
    const auto& h = a.history();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        if (it->call == engine::AnimatorCall::Play || it->call == engine::AnimatorCall::CrossFade)
            return std::max(0.0f, (now - it->time) * a.speed);
    return now;
}

// The scene's look: its RenderEnvironment, or the default sky without fog.
engine::RenderEnvironment environment() {
    if (auto* env = engine::GameObject::FindObjectOfType<engine::RenderEnvironment>(); env && env->enabled()) return *env;
    return {};
}

Mesh meshOf(engine::RenderShape s) {
    switch (s) {
        case engine::RenderShape::Box: return Mesh::Box;
        case engine::RenderShape::Sphere: return Mesh::Sphere;
        case engine::RenderShape::Cylinder: return Mesh::Cylinder;
        case engine::RenderShape::Cone: return Mesh::Cone;
        case engine::RenderShape::Gem: return Mesh::Gem;
        case engine::RenderShape::Ring: return Mesh::Ring;
        case engine::RenderShape::Plane: return Mesh::Plane;
        // A model is made of many meshes and has no single one. Visit() sends models elsewhere, so
        // the box below is just a fallback value.
        case engine::RenderShape::Model: break;
    }
    return Mesh::Box;
}

// A zero vector has no direction and becomes straight down, which avoids dividing by zero and
// still gives the shader a usable sun direction.
Vector3 normalize(Vector3 v) {
    float m = v.magnitude();
    return m > 0 ? v / m : Vector3{0, -1, 0};
}

Mat4 lookAt(Vector3 eye, Vector3 target) {
    // A view matrix (GL convention, looking down -z) from eye towards target, y up.
    Vector3 f = normalize(target - eye);
    // The view direction must not be vertical, or this cross product vanishes and the axes are no
    // longer perpendicular. FallbackView() always looks from a point off to the side.
    Vector3 r = normalize(Vector3::Cross(f, Vector3{0, 1, 0}));
    Vector3 u = Vector3::Cross(r, f);
    Mat4 m;
    m.at(0, 0) = r.x, m.at(0, 1) = r.y, m.at(0, 2) = r.z;
    m.at(1, 0) = u.x, m.at(1, 1) = u.y, m.at(1, 2) = u.z;
    m.at(2, 0) = -f.x, m.at(2, 1) = -f.y, m.at(2, 2) = -f.z;
    // The last column moves the eye to the origin: each entry is minus the eye's position along
    // that row's axis. The third is positive because its row is already -f.
    m.at(0, 3) = -Vector3::Dot(r, eye);
    m.at(1, 3) = -Vector3::Dot(u, eye);
    m.at(2, 3) = Vector3::Dot(f, eye);
    return m;
}
}  // namespace

// Deleting needs the GL context to be still current. A zero name means that nothing was generated,
// so it is skipped.
WorldRenderer::~WorldRenderer() {
    if (instances_) glDeleteBuffers(1, &instances_);
    if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

// Looks up the locations once per program. The instanced program declares no uModel, uNormal,
// uColor or uUnlit, since those come with each copy, so only the view, light and fog locations may
// be relied on for it.
void WorldRenderer::Lit::Find(const ShaderProgram& p) {
    model = p.uniform("uModel");
    viewProj = p.uniform("uViewProj");
    view = p.uniform("uView");
    normal = p.uniform("uNormal");
    color = p.uniform("uColor");
    unlit = p.uniform("uUnlit");
    sunDir = p.uniform("uSunDir");
    sunColor = p.uniform("uSunColor");
    ambient = p.uniform("uAmbient");
    fogColor = p.uniform("uFogColor");
    fog = p.uniform("uFog");
}

// All three programs must build before any buffer or mesh is made; a failure returns false with
// nothing further created.
bool WorldRenderer::Create() {
    const std::string fragment = std::string(kFragmentHead) + kFragmentBody;
    const std::string instancedFragment = std::string(kInstancedFragmentHead) + kFragmentBody;
    if (!program_.Build(kVertex, fragment.c_str()) || !instanced_.Build(kInstancedVertex, instancedFragment.c_str()) ||
        !sky_.Build(kSkyVertex, kSkyFragment))
        return false;
    single_.Find(program_);
    many_.Find(instanced_);
    uSkyTop_ = sky_.uniform("uSkyTop");
    uSkyBottom_ = sky_.uniform("uSkyBottom");
    meshes_.Create();
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so skyVbo_ has to be bound first.
    // DrawSky() later refills that same buffer, and the layout stays valid.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glGenBuffers(1, &instances_);
    return true;
}

// Sorts a shape by its alpha: up to 0.001 it is dropped, below 0.999 it is blended, above that it
// counts as opaque. So 0.5 goes to the transparent list and 0.9995 to the opaque one. The depth
// stays 0 until Draw() knows the eye.
void WorldRenderer::Emit(Mesh mesh, const Mat4& world, Color color, bool unlit) {
    if (color.a <= 0.001f) return;
    Item it{mesh, world, color, unlit, 0};
    if (color.a < 0.999f) transparent_.push_back(it);
    else opaque_.push_back(it);
}

// Emits an object's shapes, then recurses with its world matrix. An inactive object, a template or
// a canvas ends the walk for its whole subtree. highlight is inherited from the parent and may be
// null.
void WorldRenderer::Visit(engine::GameObject* g, const Mat4& parent, float time, const Color* highlight) {
    if (!g->activeSelf() || g->isTemplate()) return;
    if (g->GetComponent<engine::Canvas>()) return;  // interface, drawn by the UI pass
    Mat4 world = parent * localMatrix(*g);
    // An object's own entry replaces the inherited colour for itself and everything below it. The
    // pointer leads into highlights_, so that map must not change during the walk.
    if (!highlights_.empty())
        if (auto it = highlights_.find(g->name); it != highlights_.end()) highlight = &it->second;
    // Shapes are only appended, so everything from these positions on belongs to this object when
    // its hints are done.
    const size_t firstOpaque = opaque_.size(), firstTransparent = transparent_.size();
    auto drawModel = [&](const std::string& model, const Mat4& fit, Color color, bool unlit) {
        ModelPose pose;
        pose.time = time;
        pose.color = color;
        pose.worldPosition = world.point({0, 0, 0});
        if (const auto* a = animatorFor(g)) {
            pose.state = a->currentState();
            pose.stateTime = stateTime(*a, time);
        }
        // One scratch list serves all models. It is used up before the children are visited, so
        // the recursion cannot overwrite parts still needed.
        parts_.clear();
        if (!ModelLibrary::Build(model, pose, parts_)) {
            Emit(Mesh::Bevel, fit * Mat4::translation({0, 0.5f, 0}), {1.0f, 0.3f, 0.9f, 1}, false);  // unknown model
            return;
        }
        // A part is unlit if either the model or the hint asks for it.
        for (const auto& p : parts_) Emit(p.mesh, fit * p.local, p.color, p.unlit || unlit);
    };
    auto hints = g->GetComponents<engine::RenderHint>();
    for (auto* hint : hints) {
        if (!hint->enabled()) continue;
        ++objects_;
        // Applied from right to left: size, then offset, then the object's world matrix, so the
        // size does not stretch the offset. With size 2 and offset (0, 1, 0), the point (0, 0.5,
        // 0) lands at (0, 2, 0) in the object's space.
        Mat4 fit = world * Mat4::translation(hint->offset) * Mat4::scale(hint->size);
        if (hint->shape != engine::RenderShape::Model) Emit(meshOf(hint->shape), fit, hint->color, hint->unlit);
        else drawModel(hint->model, fit, hint->color, hint->unlit);
    }
    if (highlight) {
        // Flat and opaque, shadows and glows left out, so that checks can count its pixels.
        for (size_t i = firstOpaque; i < opaque_.size(); ++i) opaque_[i].color = *highlight, opaque_[i].unlit = true;
        // Cuts the list back to its length before this object, removing only its own transparent
        // shapes.
        transparent_.resize(firstTransparent);
    }
    // Children get the plain world matrix; a hint's offset and size shape only that hint.
    for (auto& c : g->children()) Visit(c.get(), world, time, highlight);
}

void WorldRenderer::DrawSky(int width, int height, const std::vector<ScreenBox>& covered) {
    const engine::RenderEnvironment look = environment();
    const engine::RenderEnvironment* env = &look;
    // The screen without the interface's opaque boxes, in clip space.
    skyParts_.assign(1, ScreenBox{0, 0, static_cast<float>(width), static_cast<float>(height)});
    // Each covered box is taken out of the remaining pieces. If the interface covers the whole
    // screen, no piece is left and the function returns before touching any GL state.
    for (const ScreenBox& c : covered) CutOut(skyParts_, c);
    skyVertices_.clear();
    // Scales pixels to the clip range of -1 to 1: at width 800 the factor is 0.0025, so x = 400
    // becomes 0 and x = 800 becomes 1. The max() guards against a zero-sized window.
    const float sx = 2.0f / static_cast<float>(std::max(1, width)), sy = 2.0f / static_cast<float>(std::max(1, height));
    for (const ScreenBox& b : skyParts_) {
        const float x0 = b.x0 * sx - 1, y0 = b.y0 * sy - 1, x1 = b.x1 * sx - 1, y1 = b.y1 * sy - 1;
        // Two triangles, six corners of two floats each. The shader takes its gradient from the
        // position on the screen, so separate pieces still join into one continuous sky.
        skyVertices_.insert(skyVertices_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    if (skyVertices_.empty()) return;
    glEnable(GL_DEPTH_TEST);
    // The sky's depth is exactly the far plane's, which equals a depth buffer cleared to 1. A
    // strict less-than test would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    // Clamping keeps rounding at the far plane from clipping the sky away.
    glEnable(GL_DEPTH_CLAMP);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    sky_.Use();
    glUniform3f(uSkyTop_, env->skyTop.r, env->skyTop.g, env->skyTop.b);
    glUniform3f(uSkyBottom_, env->skyHorizon.r, env->skyHorizon.g, env->skyHorizon.b);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyVertices_.size() * sizeof(float)), skyVertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(skyVertices_.size() / 2));
    glDisable(GL_DEPTH_CLAMP);
    glDepthMask(GL_TRUE);
    ++drawCalls_;
}

// Frames the scene when there is no camera; the projection is returned through proj. The bounds
// use only the origins of opaque shapes, not their extents.
Mat4 WorldRenderer::FallbackView(float aspect, Mat4& proj) {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& it : opaque_) {
        Vector3 p = it.world.point({0, 0, 0});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    if (opaque_.empty()) lo = hi = {0, 0, 0};
    Vector3 c = (lo + hi) * 0.5f;
    // The distance grows with the bounds' diagonal: 10 gives 6, while a single object, with
    // diagonal 0, gets the minimum of 3.
    float r = std::max(3.0f, (hi - lo).magnitude() * 0.6f);
    proj = Mat4::fromEngine(engine::Camera::Perspective(45, aspect, 0.1f, 500));
    return lookAt(c + Vector3{-r * 0.5f, r * 1.1f, -r * 1.4f}, c);
}

void WorldRenderer::Draw(int width, int height, float time, const std::vector<ScreenBox>& covered) {
    drawCalls_ = 0;
    objects_ = 0;
    opaque_.clear();
    transparent_.clear();
    for (auto& root : engine::World::Roots()) Visit(root.get(), Mat4::identity(), time, nullptr);

    Mat4 view, proj;
    Vector3 eye{0, 0, 0};
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    engine::Camera* cam = engine::Camera::main();
    // An object of this name will do even without a Camera component; its transform gives the view
    // and a fixed projection is used below.
    engine::GameObject* camObject = cam ? cam->gameObject() : engine::GameObject::Find("Main Camera");
    if (camObject) {
        const engine::Transform& t = camObject->transform;
        // The scale is left out on purpose: a rigid inverse holds only for rotation and
        // translation.
        Mat4 camWorld = Mat4::trs(t.position(), t.rotation(), {1, 1, 1});
        // The camera looks along its +z while GL looks down -z. Negating z converts between them
        // but also mirrors the view, which the winding choice below has to account for.
        Mat4 flip = Mat4::scale({1, 1, -1});
        view = flip * camWorld.rigidInverse();
        if (cam) {
            proj = Mat4::fromEngine(cam->projectionMatrix());
        } else {
            // The map camera of the game scene: 60 degrees, shifted sideways by its default lens offset.
            const float n = 0.3f, f = 1000.0f, xOffset = -0.045f;
            // Height of the near plane for a 60 degree view: 2 * 0.3 * tan(30) is about 0.346. At
            // aspect 2 the width is about 0.693, and the offset moves the left edge from -0.346 to
            // about -0.301, the right edge by the same amount.
            float h = 2 * n * std::tan(30 * engine::kDeg2Rad), w = h * aspect;
            float left = -w / 2 - xOffset;
            proj = Mat4::fromEngine(engine::Camera::PerspectiveOffCenter(left, left + w, -h / 2, h / 2, n, f));
        }
        eye = camWorld.point({0, 0, 0});
    } else {
        // With nothing to frame, the sky alone is the picture.
        if (opaque_.empty() && transparent_.empty()) {
            DrawSky(width, height, covered);
            return;
        }
        view = FallbackView(aspect, proj);
        Mat4 inv = view.rigidInverse();
        eye = inv.point({0, 0, 0});
    }
    Mat4 viewProj = proj * view;

    const engine::RenderEnvironment look = environment();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Uniforms belong to a program, so each of the two needs its own copy of the camera, light and
    // fog values.
    auto scene = [&](const ShaderProgram& p, const Lit& u) {
        p.Use();
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj.v);
        glUniformMatrix4fv(u.view, 1, GL_FALSE, view.v);
        Vector3 sun = normalize(look.sunDirection);
        glUniform3f(u.sunDir, sun.x, sun.y, sun.z);
        glUniform3f(u.sunColor, look.sunColor.r, look.sunColor.g, look.sunColor.b);
        float ai = look.ambientIntensity;
        glUniform3f(u.ambient, look.ambientLight.r * ai, look.ambientLight.g * ai, look.ambientLight.b * ai);
        glUniform3f(u.fogColor, look.fogColor.r, look.fogColor.g, look.fogColor.b);
        glUniform3f(u.fog, look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
    };

    // Opaque things: every copy of a shape in one draw, in the order they were met. Closed
    // shapes show only their outside, so the triangles facing away are not drawn; a mirrored
    // copy turns its corners the other way, so those copies are drawn apart.
    glDisable(GL_BLEND);
    if (!opaque_.empty()) {
        scene(instanced_, many_);
        const bool viewMirrors = view.determinant3() < 0;
        order_.resize(opaque_.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        // The key is twice the mesh number, plus one for a mirrored copy: mesh 3 gives 6, mirrored
        // 7. The low bit is read back below to choose the winding.
        auto key = [this](size_t i) { return static_cast<int>(opaque_[i].mesh) * 2 + (opaque_[i].world.determinant3() < 0); };
        keys_.resize(opaque_.size());
        for (size_t i = 0; i < keys_.size(); ++i) keys_[i] = key(i);
        // Indices are sorted rather than the items, and the keys are worked out beforehand so that
        // comparisons need no determinants. The stable sort keeps the order of meeting within a
        // group.
        std::stable_sort(order_.begin(), order_.end(), [this](size_t a, size_t b) { return keys_[a] < keys_[b]; });
        instanceData_.resize(opaque_.size() * MeshLibrary::kInstanceFloats);
        float* out = instanceData_.data();
        for (size_t i : order_) {
            const Item& it = opaque_[i];
            // One record per copy: floats 0-15 the model matrix, 16-24 the normal matrix, 25-28
            // the colour, 29 the unlit flag. This order must match the attributes of the instanced
            // vertex shader.
            std::copy(it.world.v, it.world.v + 16, out);
            it.world.normalMatrix(out + 16);
            out[25] = it.color.r, out[26] = it.color.g, out[27] = it.color.b, out[28] = it.color.a;
            out[29] = it.unlit ? 1.0f : 0.0f;
            out += MeshLibrary::kInstanceFloats;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                     GL_STREAM_DRAW);
        for (size_t first = 0; first < order_.size();) {
            const Mesh mesh = opaque_[order_[first]].mesh;
            // A run of equal keys becomes one draw: keys 2, 2, 2, 7 give a draw of three copies
            // from index 0 and one of a single copy from index 3.
            const int group = keys_[order_[first]];
            size_t end = first;
            while (end < order_.size() && keys_[order_[end]] == group) ++end;
            if (mesh == Mesh::Plane || !cull_) {
                glDisable(GL_CULL_FACE);  // a plane is seen from both sides
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                // One mirroring reverses the corner order and two cancel out. Under a mirrored
                // view, an ordinary copy therefore has clockwise fronts and a mirrored copy
                // counter-clockwise ones.
                glFrontFace(viewMirrors != static_cast<bool>(group & 1) ? GL_CW : GL_CCW);
            }
            meshes_.DrawInstances(mesh, instances_,
                                  static_cast<GLintptr>(first * MeshLibrary::kInstanceFloats * sizeof(float)),
                                  static_cast<GLsizei>(end - first));
            ++drawCalls_;
            first = end;
        }
        // Culling is switched off again because the transparent shapes below are drawn with both
        // sides.
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
    }
    // The sky must come before the transparent shapes: they blend with what is behind them and
    // write no depth, so a later sky would paint over them.
    DrawSky(width, height, covered);
    // Transparent things one by one, the farthest first.
    if (!transparent_.empty()) {
        scene(program_, single_);
        auto draw = [&](const Item& it) {
            glUniformMatrix4fv(single_.model, 1, GL_FALSE, it.world.v);
            float n[9];
            it.world.normalMatrix(n);
            glUniformMatrix3fv(single_.normal, 1, GL_FALSE, n);
            glUniform4f(single_.color, it.color.r, it.color.g, it.color.b, it.color.a);
            glUniform1f(single_.unlit, it.unlit ? 1.0f : 0.0f);
            meshes_.Draw(it.mesh);
            ++drawCalls_;
        };
        // Distance is measured from the eye to each shape's origin, so large or interlocking
        // shapes are ordered only by that point.
        for (auto& it : transparent_) it.depth = (it.world.point({0, 0, 0}) - eye).magnitude();
        std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        // Alpha has its own factors so that blending does not thin out an opaque target: 0.5 over
        // 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test stays on, so opaque things still hide these, but without depth writes
        // they cannot hide one another.
        glDepthMask(GL_FALSE);
        for (const auto& it : transparent_) draw(it);
        // Clearing the depth buffer obeys this mask too, so leaving it off would keep old depths
        // into the next frame.
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
}

}  // namespace render
