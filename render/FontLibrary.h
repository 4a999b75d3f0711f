#pragma once

#include "render/GL.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct stbtt_fontinfo;

namespace render {

// One font file (or one face of a collection): known by its path from the start, read into
// memory the first time a text needs it.
struct FontFace {
    std::string name;
    std::filesystem::path path;
    std::string family;
    bool tried = false;  // reading was attempted; `info` is set when it worked
    std::shared_ptr<std::vector<unsigned char>> data;
    std::unique_ptr<stbtt_fontinfo> info;
    float ascent = 0, descent = 0, lineGap = 0;  // font units
    int unitsPerEm = 1000;
    ~FontFace();
};

// A rasterised glyph in the atlas.
struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v0 is the top row)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel box relative to the pen, y down from the baseline
    float advance = 0;                     // pixels
    bool blank = true;
};

// Fonts found on the system (and under resources), faces chosen by the labels' font names,
// per-glyph fallback across scripts (Latin, Thai, Chinese), and a glyph atlas texture.
class FontLibrary {
public:
    static constexpr int kAtlasSize = 2048;

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Needs a current GL context. False when no usable font exists at all.
    bool Create();
    bool hasFonts() const;
    GLuint atlas() const { return texture_; }
    // Clears the atlas when it is nearly full (call between frames).
    void Maintain();

    // The faces to try for a label's font name, best first. Only the first is read at once; the
    // others are read when a text has a character the faces before them lack.
    const std::vector<int>& Chain(const std::string& fontName, bool bold);
    // The face of the chain that has the codepoint (the first face when none has it).
    int FaceFor(const std::vector<int>& chain, uint32_t codepoint, int* glyphIndex);
    const FontFace& face(int id) const { return *faces_[static_cast<size_t>(id)]; }
    float Scale(int faceId, float pixelSize) const;  // font units -> pixels (em mapping)
    const Glyph& GlyphFor(int faceId, int glyphIndex, int pixelSize);
    float Kerning(int faceId, int glyphA, int glyphB, float pixelSize) const;
    // How many font files have been read into memory.
    size_t filesRead() const;

    // Where the system's font files are (file name -> path); also searched: VELMORA_FONT_DIR.
    static std::map<std::string, std::filesystem::path> ScanSystemFonts();

private:
    int LoadFace(const std::filesystem::path& path, const std::string& wantedFamily);
    int Slot(const std::filesystem::path& path, const std::string& wantedFamily);
    bool Ready(int id);
    int FaceByFile(const std::string& fileName, const std::string& family = "");
    bool Pack(int w, int h, int& x, int& y);
    void ClearAtlas();

    std::map<std::string, std::filesystem::path> files_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::map<std::pair<std::string, std::string>, int> loaded_;  // (path, family) -> face
    std::map<std::pair<std::string, bool>, std::vector<int>> chains_;
    std::map<std::tuple<int, int, int>, Glyph> glyphs_;
    GLuint texture_ = 0;
    int penX_ = 1, penY_ = 1, rowH_ = 0;
    bool full_ = false;
};

}  // namespace render
