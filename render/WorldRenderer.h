#pragma once

#include "render/Mat4.h"
#include "render/MeshLibrary.h"
#include "render/ModelLibrary.h"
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
    void Draw(int width, int height, float time);
    int drawCalls() const { return drawCalls_; }
    // Draws the objects of that name, and everything under them, unlit in one colour; "" clears
    // every highlight.
    void SetHighlight(const std::string& name, engine::Color colour) {
        if (name.empty()) highlights_.clear();
        else highlights_[name] = colour;
    }
    int objectsDrawn() const { return objects_; }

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
    void DrawSky(int width, int height);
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
    GLuint skyVao_ = 0, instances_ = 0;
    GLint uSkyTop_ = -1, uSkyBottom_ = -1;
    std::vector<Item> opaque_, transparent_;
    std::vector<size_t> order_;          // opaque things by shape
    std::vector<float> instanceData_;    // their copies' attributes
    std::vector<ModelPart> parts_;
    Mat4 view_;
    std::map<std::string, engine::Color> highlights_;
    int drawCalls_ = 0, objects_ = 0;
};

}  // namespace render
