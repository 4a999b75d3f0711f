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

    ShaderProgram program_, sky_;
    MeshLibrary meshes_;
    GLuint skyVao_ = 0;
    GLint uModel_ = -1, uViewProj_ = -1, uView_ = -1, uNormal_ = -1, uColor_ = -1, uUnlit_ = -1;
    GLint uSunDir_ = -1, uSunColor_ = -1, uAmbient_ = -1, uFogColor_ = -1, uFog_ = -1;
    GLint uSkyTop_ = -1, uSkyBottom_ = -1;
    std::vector<Item> opaque_, transparent_;
    std::vector<ModelPart> parts_;
    Mat4 view_;
    std::map<std::string, engine::Color> highlights_;
    int drawCalls_ = 0, objects_ = 0;
};

}  // namespace render
