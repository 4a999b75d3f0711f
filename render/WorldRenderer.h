#pragma once

#include "render/Mat4.h"
#include "render/MeshLibrary.h"
#include "render/ModelLibrary.h"
#include "render/ScreenBox.h"
#include "render/ShaderProgram.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Camera;
}

namespace render {

// Draws the 3-D scene: every active object with an enabled RenderHint (outside interface
// canvases), through the main camera, under the scene's RenderEnvironment (sky, sun, ambient
// light, fog). Models follow their animators' states.
class WorldRenderer {
public:
    WorldRenderer() = default;
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;
    ~WorldRenderer();
    bool Create();
    // Nothing shows through the boxes of `covered` (the interface drawn over the scene).
    void Draw(int width, int height, float time, const std::vector<ScreenBox>& covered = {});
    int drawCalls() const { return drawCalls_; }
    // Draws the objects of that name, and everything under them, unlit in one colour; "" clears
    // every highlight.
    void SetHighlight(const std::string& name, engine::Color colour) {
        if (name.empty()) highlights_.clear();
        else highlights_[name] = colour;
    }
    int objectsDrawn() const { return objects_; }
    // Whether closed shapes skip their triangles that face away (on by default; the picture is
    // the same either way).
    void SetCullBackFaces(bool on) { cull_ = on; }

private:
    struct Item {
        Mesh mesh;
        Mat4 world;
        engine::Color color;
        bool unlit;
        float depth;
    };
    void Visit(engine::GameObject* g, const Mat4& parent, float time, const engine::Color* highlight);
    void Emit(Mesh mesh, const Mat4& world, engine::Color color, bool unlit);
    void DrawSky(int width, int height, const std::vector<ScreenBox>& covered);
    Mat4 FallbackView(float aspect, Mat4& proj);

    // Where a lit program keeps its inputs.
    struct Lit {
        GLint model = -1, viewProj = -1, view = -1, normal = -1, color = -1, unlit = -1;
        GLint sunDir = -1, sunColor = -1, ambient = -1, fogColor = -1, fog = -1;
        void Find(const ShaderProgram& program);
    };

    ShaderProgram program_, instanced_, sky_;  // one thing per draw; all copies of a shape per draw
    Lit single_, many_;
    MeshLibrary meshes_;
    GLuint skyVao_ = 0, skyVbo_ = 0, instances_ = 0;
    GLint uSkyTop_ = -1, uSkyBottom_ = -1;
    std::vector<Item> opaque_, transparent_;
    std::vector<size_t> order_;          // opaque things by shape
    std::vector<int> keys_;              // their shape, and whether they mirror
    std::vector<float> instanceData_;    // their copies' attributes
    std::vector<ModelPart> parts_;
    std::vector<ScreenBox> skyParts_;
    std::vector<float> skyVertices_;
    Mat4 view_;
    std::map<std::string, engine::Color> highlights_;
    int drawCalls_ = 0, objects_ = 0;
    bool cull_ = true;
};

}  // namespace render
