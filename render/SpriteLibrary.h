#pragma once

#include "engine/Math.h"
#include "render/GL.h"

#include <map>
#include <string>
#include <vector>

namespace render {

// How a sprite name is drawn: an image file found under the resources, or art made from code:
// a rounded box computed per pixel (panels, buttons, bars, blocks), an icon rasterised into a
// texture, or a box with an icon on it. Colours are the art's own, times the image colour.
struct SpriteArt {
    bool file = false;         // an image file: drawn stretched (or fitted)
    bool box = true;
    float radius = 0.18f;      // corner radius as a share of the shorter side
    float maxRadius = 28.0f;   // ... in canvas units at most
    float border = 0;          // outline width in canvas units: 0 = none
    engine::Color boxTint = engine::Color::white();
    engine::Color borderTint{0.25f, 0.3f, 0.45f, 1};
    bool outlineOnly = false;  // only the outline is drawn
    GLuint texture = 0;        // the file's texture or the icon
    int width = 0, height = 0;
    engine::Color iconTint = engine::Color::white();
    bool iconBesideText = false;  // on a box that also holds a label: the icon sits at the left
};

// A small vector shape in the unit square (y up) for icons.
struct IconShape {
    enum class Op { Add, Cut };
    Op op = Op::Add;
    std::vector<engine::Vector2> points;  // one closed contour
};

// Coverage of the shapes, rasterised with 4 x 4 samples per pixel into an RGBA image (white,
// alpha = coverage), rows from the top.
std::vector<unsigned char> RasterizeIcon(const std::vector<IconShape>& shapes, int size);
// The next smaller mipmap level of an RGBA image: each pixel the rounded mean of a 2 x 2 block
// (an odd last row or column is left out; a side of 1 stays 1).
std::vector<unsigned char> HalveImage(const unsigned char* rgba, int w, int h);
// The words of a sprite name, lower case: "BtnTurn_left2" -> btn, turn, left2.
std::vector<std::string> SpriteWords(const std::string& name);
// The icon drawn for a sprite name's words, or empty when they name no icon.
std::vector<IconShape> IconFor(const std::vector<std::string>& words, engine::Color& tint);

// The colour of function 1's or function 2's tab, palette entry and block.
engine::Color FunctionColor(int which);
// A Loop's or If's colour at a nesting depth (0 = in the panel itself).
engine::Color ContainerShade(engine::Color c, int depth);

class SpriteLibrary {
public:
    SpriteLibrary() = default;
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;
    ~SpriteLibrary();

    // Needs a current GL context on first use of each name.
    const SpriteArt& Get(const std::string& sprite);
    size_t textureCount() const { return textures_.size(); }

private:
    GLuint Upload(const unsigned char* rgba, int w, int h);
    std::map<std::string, SpriteArt> cache_;
    std::vector<GLuint> textures_;
};

}  // namespace render
