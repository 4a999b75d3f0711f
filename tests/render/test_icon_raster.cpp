// Icons are rasterised by scanlines; every pixel's coverage must be what sampling each point
// against each contour (even-odd) gives, so the pictures look exactly as they always did.
#include "render/SpriteLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vector2;

bool Inside(const std::vector<Vector2>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y)) {
            float xi = p[j].x + (y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y);
            if (x < xi) in = !in;
        }
    return in;
}

// 4 x 4 samples per pixel, each tested against every contour.
std::vector<unsigned char> PointByPoint(const std::vector<render::IconShape>& shapes, int size) {
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4, 255);
    const int ss = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    float x = (px + (sx + 0.5f) / ss) / size;
                    float y = 1.0f - (py + (sy + 0.5f) / ss) / size;
                    bool add = false, cut = false;
                    for (const auto& s : shapes) {
                        if (s.points.size() < 3) continue;
                        bool in = Inside(s.points, x, y);
                        if (s.op == render::IconShape::Op::Add) add = add || in;
                        else cut = cut || in;
                    }
                    hits += add && !cut;
                }
            out[(static_cast<size_t>(py) * size + px) * 4 + 3] = static_cast<unsigned char>(hits * 255 / (ss * ss));
        }
    return out;
}

TEST(IconRaster, ScanlinesGiveTheSameCoverageAsSamplingEveryPoint) {
    // Arcs with heads, cut-outs, a star, a gear, overlapping circles, a crossed-out arrow.
    const char* names[] = {"Icon_TurnLeft", "Icon_Jump", "Btn_Restart", "Icon_Crystal_Bad", "Star_Gold",
                           "Icon_Setting", "Icon_Cloud", "Icon_Cant", "Icon_FunctionTwo", "Icon_Lock",
                           "Icon_Robot", "Btn_Home", "Icon_Compass", "Icon_Loop"};
    for (const char* name : names) {
        engine::Color tint;
        auto shapes = render::IconFor(render::SpriteWords(name), tint);
        ASSERT_FALSE(shapes.empty()) << name;
        for (int size : {64, 37}) {
            auto fast = render::RasterizeIcon(shapes, size);
            auto slow = PointByPoint(shapes, size);
            ASSERT_EQ(fast.size(), slow.size());
            int differing = 0, covered = 0;
            for (size_t i = 3; i < fast.size(); i += 4) {
                differing += fast[i] != slow[i];
                covered += slow[i] > 0;
            }
            EXPECT_EQ(differing, 0) << name << " at " << size;
            EXPECT_GT(covered, 0) << name << " at " << size;
        }
    }
}

TEST(IconRaster, ContoursWithTooFewPointsCoverNothing) {
    std::vector<render::IconShape> shapes = {render::IconShape{render::IconShape::Op::Add, {{0, 0}, {1, 1}}}};
    auto px = render::RasterizeIcon(shapes, 8);
    for (size_t i = 3; i < px.size(); i += 4) EXPECT_EQ(px[i], 0);
}

TEST(IconRaster, EachSmallerLevelIsTheMeanOfTwoByTwoPixels) {
    // 3 x 2 pixels, RGBA: the last column is left out, one 1 x 1 level follows.
    const std::vector<unsigned char> image = {
        0,   0,   0,   0,    255, 255, 255, 255, 9, 9, 9, 9,  //
        100, 50,  0,   255,  101, 51,  1,   255, 9, 9, 9, 9,  //
    };
    auto half = render::HalveImage(image.data(), 3, 2);
    EXPECT_EQ(half, (std::vector<unsigned char>{114, 89, 64, 191}));
    // A side of 1 stays 1: a column of two pixels becomes one.
    const std::vector<unsigned char> column = {10, 20, 30, 40, 11, 21, 31, 41};
    EXPECT_EQ(render::HalveImage(column.data(), 1, 2), (std::vector<unsigned char>{11, 21, 31, 41}));
}

}  // namespace
