/*
 * Finds font files, chooses a face for each character and draws glyphs into one single-channel
 * OpenGL texture that serves as an atlas. Create scans the font directories and makes the texture;
 * after that Chain lists candidate face ids, FaceFor picks the face that has the character, and
 * GlyphFor rasterises, packs and caches the glyph. Face ids are indexes into a shared list, and a
 * face's file is read only when Ready is first asked about it. Create, GlyphFor, ClearAtlas and
 * the destructor make OpenGL calls, so they need a current context.
 */
#include "render/FontLibrary.h"

#include "engine/Debug.h"
#include "engine/Resources.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace render {
namespace fs = std::filesystem;

FontFace::~FontFace() = default;

namespace {
std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char can give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::shared_ptr<std::vector<unsigned char>> readFile(const fs::path& p) {
    // Opening at the end makes tellg return the file size; a missing, empty or partly read file
    // gives null.
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    auto size = static_cast<std::streamsize>(in.tellg());
    if (size <= 0) return nullptr;
    auto data = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data->data()), size)) return nullptr;
    return data;
}

// The family name of a face (from the name table, English), "" when absent.
std::string familyName(const stbtt_fontinfo& info) {
    int len = 0;
    const char* s = stbtt_GetFontNameString(&info, &len, STBTT_PLATFORM_ID_MICROSOFT, STBTT_MS_EID_UNICODE_BMP,
                                            STBTT_MS_LANG_ENGLISH, 1);
    std::string out;
    // The name is big-endian UTF-16 and len counts bytes, so each step takes one two-byte unit: 00
    // 4E becomes 'N'. Units of 128 and above are dropped, and a null s skips the loop and yields
    // "".
    for (int i = 0; s && i + 1 < len; i += 2) {
        unsigned c = (static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]);
        if (c < 128) out.push_back(static_cast<char>(c));
    }
    return out;
}
}  // namespace

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Maps file names to paths. Only the extension test ignores case; the key keeps the file's own
// spelling, so later lookups must match it exactly.
std::map<std::string, fs::path> FontLibrary::ScanSystemFonts() {
    std::map<std::string, fs::path> out;
    std::vector<fs::path> roots;
    if (const char* d = std::getenv("VELMORA_FONT_DIR"); d && *d) roots.emplace_back(d);
    roots.emplace_back("/usr/share/fonts");
    roots.emplace_back("/usr/local/share/fonts");
    if (const char* h = std::getenv("HOME"); h && *h) roots.push_back(fs::path(h) / ".fonts");
    for (const auto& root : roots) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        // The error_code forms keep an unreadable directory from throwing; an error in advancing
        // ends the walk of this root and the next one begins.
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string ext = lower(it->path().extension().string());
            if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
            out.emplace(it->path().filename().string(), it->path());  // the first root wins
        }
    }
    return out;
}

bool FontLibrary::Create() {
    files_ = ScanSystemFonts();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The atlas starts zeroed, so the gaps between glyphs sample as empty.
    std::vector<unsigned char> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!hasFonts()) engine::Debug::LogWarning("No font found: labels will not be drawn");
    return hasFonts();
}

// Only these three file names count, so other fonts found by the scan do not make this true.
bool FontLibrary::hasFonts() const {
    for (const char* f : {"DejaVuSans.ttf", "NotoSans-Regular.ttf", "NotoSansCJK-Regular.ttc"})
        if (files_.count(f)) return true;
    return false;
}

// Reserves an id for a file and family without reading the file. The same pair returns the same
// id, while two families of one collection get separate ids.
int FontLibrary::Slot(const fs::path& path, const std::string& wantedFamily) {
    auto key = std::make_pair(path.string(), wantedFamily);
    if (auto it = loaded_.find(key); it != loaded_.end()) return it->second;
    auto face = std::make_unique<FontFace>();
    face->name = path.string() + "#" + wantedFamily;
    face->path = path;
    face->family = wantedFamily;
    faces_.push_back(std::move(face));
    int id = static_cast<int>(faces_.size()) - 1;
    loaded_[key] = id;
    return id;
}

bool FontLibrary::Ready(int id) {
    if (id < 0) return false;
    FontFace& face = *faces_[static_cast<size_t>(id)];
    if (face.tried) return face.info != nullptr;
    // Set before the attempt, so a face that fails is not read from disk again; later calls just
    // report whether info exists.
    face.tried = true;
    // Collections share one buffer between their faces.
    std::shared_ptr<std::vector<unsigned char>> data;
    for (auto& f : faces_)
        if (f->data && f->path == face.path) data = f->data;
    if (!data) data = readFile(face.path);
    if (!data) return false;
    // At least one face is tried, even when the count comes back as 0.
    int count = std::max(1, stbtt_GetNumberOfFonts(data->data()));
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        int offset = stbtt_GetFontOffsetForIndex(data->data(), i);
        stbtt_fontinfo probe;
        if (offset < 0 || !stbtt_InitFont(&probe, data->data(), offset)) continue;
        // An empty family accepts the first face that initialises; otherwise the family name must
        // match exactly.
        if (face.family.empty() || familyName(probe) == face.family) chosen = i;
    }
    // When no face matches the family, the first in the file is used rather than failing.
    if (chosen < 0) chosen = 0;
    auto info = std::make_unique<stbtt_fontinfo>();
    int offset = stbtt_GetFontOffsetForIndex(data->data(), chosen);
    if (offset < 0 || !stbtt_InitFont(info.get(), data->data(), offset)) return false;
    // Kept together with info, because stb_truetype points into this buffer instead of copying it.
    face.data = data;
    face.info = std::move(info);
    int a, d, g;
    stbtt_GetFontVMetrics(face.info.get(), &a, &d, &g);
    face.ascent = static_cast<float>(a);
    face.descent = static_cast<float>(d);
    face.lineGap = static_cast<float>(g);
    // Scaling one em to 1 pixel gives 1 / unitsPerEm, so the inverse recovers the size: 1/2048
    // gives 2048. The 0.5 rounds away float error.
    float s = stbtt_ScaleForMappingEmToPixels(face.info.get(), 1.0f);
    face.unitsPerEm = s > 0 ? static_cast<int>(1.0f / s + 0.5f) : 1000;
    return true;
}

// Unlike FaceByFile, this reads the file at once and gives -1 if it is unusable.
int FontLibrary::LoadFace(const fs::path& path, const std::string& wantedFamily) {
    int id = Slot(path, wantedFamily);
    return Ready(id) ? id : -1;
}

// Counts distinct buffers, so several faces of one collection count once.
size_t FontLibrary::filesRead() const {
    std::vector<const std::vector<unsigned char>*> seen;
    for (const auto& f : faces_)
        if (f->data && std::find(seen.begin(), seen.end(), f->data.get()) == seen.end()) seen.push_back(f->data.get());
    return seen.size();
}

// Gives -1 when the file is not installed, which add in Chain ignores; otherwise the file stays
// unread until Ready.
int FontLibrary::FaceByFile(const std::string& fileName, const std::string& family) {
    auto it = files_.find(fileName);
    if (it == files_.end()) return -1;
    return Slot(it->second, family);
}

// Builds the fallback order for a font name and weight once, then answers from the cache. With no
// shipped font and all files installed, "NotoSansTC-Regular" gives the bold CJK face (TC), bold
// DejaVu Sans, bold Thai, then regular Noto Sans.
const std::vector<int>& FontLibrary::Chain(const std::string& fontName, bool bold) {
    auto key = std::make_pair(fontName, bold);
    if (auto it = chains_.find(key); it != chains_.end()) return it->second;
    std::vector<int> chain;
    // The first face is read now (the chain's metrics come from it); a face that cannot be read
    // is passed over.
    auto add = [&](int id) {
        if (id < 0 || std::find(chain.begin(), chain.end(), id) != chain.end()) return;
        if (chain.empty() && !Ready(id)) return;
        chain.push_back(id);
    };
    // A font shipped with the game wins.
    if (!fontName.empty()) {
        for (const char* ext : {".ttf", ".otf", ".ttc"})
            if (auto p = engine::Resources::Find(fontName + ext)) add(LoadFace(*p, ""));
        // Second try for a name that already carries its extension.
        if (chain.empty())
            if (auto p = engine::Resources::Find(fontName))
                if (fs::path(*p).extension() == ".ttf" || fs::path(*p).extension() == ".otf") add(LoadFace(*p, ""));
    }
    std::string n = lower(fontName);
    auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
    // The game's display faces (a "...Bold" face, and the Noto faces the Chinese and Thai
    // languages ask for) are drawn in bold in every script, so that Thai and Chinese words are
    // as strong as English ones; their regular cuts are much lighter on screen.
    const bool heavy = bold || has("bold") || has("notosans");
    const char* cjk = heavy ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc";
    const char* thai = heavy ? "NotoSansThai-Bold.ttf" : "NotoSansThai-Regular.ttf";
    const char* latin = heavy ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    bool traditional = has("notosanstc") || has("cjk tc") || has("cjktc");
    bool simplified = has("notosanssc") || has("cjk sc") || has("cjksc");
    // A script named by the font goes ahead of the Latin face, so its own design is used for
    // shared characters too. The general entries below then repeat it, and add drops the
    // duplicate.
    if (traditional) add(FaceByFile(cjk, "Noto Sans CJK TC"));
    if (simplified) add(FaceByFile(cjk, "Noto Sans CJK SC"));
    if (has("thai")) add(FaceByFile(thai));
    if (has("notosans-")) add(FaceByFile(heavy ? "NotoSans-Bold.ttf" : "NotoSans-Regular.ttf"));
    add(FaceByFile(latin));
    add(FaceByFile(thai));
    add(FaceByFile(cjk, traditional ? "Noto Sans CJK TC" : "Noto Sans CJK SC"));
    add(FaceByFile("NotoSans-Regular.ttf"));
    return chains_[key] = chain;
}

// Returns the first readable face that has the character. Later faces are read only when the
// earlier ones lack it. If none has it, the result is the chain's first face with glyph index 0,
// the font's missing-glyph shape, or -1 for an empty chain.
int FontLibrary::FaceFor(const std::vector<int>& chain, uint32_t cp, int* glyphIndex) {
    for (int id : chain) {
        if (!Ready(id)) continue;
        int g = stbtt_FindGlyphIndex(faces_[static_cast<size_t>(id)]->info.get(), static_cast<int>(cp));
        if (g != 0) {
            *glyphIndex = g;
            return id;
        }
    }
    *glyphIndex = 0;
    return chain.empty() ? -1 : chain.front();
}

// The face must already have passed Ready, since info is dereferenced without a check; Kerning and
// GlyphFor rely on the same condition.
float FontLibrary::Scale(int faceId, float pixelSize) const {
    return stbtt_ScaleForMappingEmToPixels(faces_[static_cast<size_t>(faceId)]->info.get(), pixelSize);
}

// Both glyph indexes must belong to this face; the pair's adjustment is in font units until
// scaled.
float FontLibrary::Kerning(int faceId, int a, int b, float pixelSize) const {
    const auto* info = faces_[static_cast<size_t>(faceId)]->info.get();
    return static_cast<float>(stbtt_GetGlyphKernAdvance(info, a, b)) * Scale(faceId, pixelSize);
}

// Fills the atlas in rows from left to right, with one empty pixel around each glyph so that
// linear filtering does not blend neighbours. A glyph 10 wide placed at x = 1 moves the pen to 12,
// leaving column 11 empty.
bool FontLibrary::Pack(int w, int h, int& x, int& y) {
    // A glyph too big for an empty atlas is refused without setting full_, as clearing would not
    // help it.
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
    if (penX_ + w + 1 > kAtlasSize) {
        penX_ = 1;
        // The new row starts below the tallest glyph of the last one: from y = 1 with height 20,
        // it starts at 22.
        penY_ += rowH_ + 1;
        rowH_ = 0;
    }
    if (penY_ + h + 1 > kAtlasSize) {
        full_ = true;
        return false;
    }
    x = penX_;
    y = penY_;
    penX_ += w + 1;
    rowH_ = std::max(rowH_, h);
    return true;
}

// Cached glyphs and pixels go together, since old texture coordinates would point at erased or
// reused space. References from GlyphFor must not be used after this.
void FontLibrary::ClearAtlas() {
    glyphs_.clear();
    penX_ = penY_ = 1;
    rowH_ = 0;
    full_ = false;
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<unsigned char> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, zero.data());
}

// GlyphFor does not clear the atlas itself, so coordinates it returned hold until this runs. Call
// it when nothing built from them is still to be drawn. The nine-tenths limit clears early, before
// glyphs stop fitting.
void FontLibrary::Maintain() {
    if (full_ || penY_ > kAtlasSize * 9 / 10) ClearAtlas();
}

const Glyph& FontLibrary::GlyphFor(int faceId, int glyphIndex, int pixelSize) {
    auto key = std::make_tuple(faceId, glyphIndex, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    const stbtt_fontinfo* info = faces_[static_cast<size_t>(faceId)]->info.get();
    float s = Scale(faceId, static_cast<float>(pixelSize));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, glyphIndex, &adv, &lsb);
    // Set before packing, so a space, or a glyph that finds no room, still moves the text on.
    g.advance = static_cast<float>(adv) * s;
    int x0, y0, x1, y1;
    // The box is in pixels relative to the baseline origin with y downwards, so parts above the
    // baseline have negative y.
    stbtt_GetGlyphBitmapBox(info, glyphIndex, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    int ax = 0, ay = 0;
    if (w > 0 && h > 0 && Pack(w, h, ax, ay)) {
        std::vector<unsigned char> bmp(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(info, bmp.data(), w, h, w, s, s, glyphIndex);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows are tightly packed bytes; with the default alignment of 4, a glyph 5 wide would be
        // read as 8 bytes per row and come out skewed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, ax, ay, w, h, GL_RED, GL_UNSIGNED_BYTE, bmp.data());
        float inv = 1.0f / kAtlasSize;
        g.u0 = ax * inv;
        g.v0 = ay * inv;
        g.u1 = (ax + w) * inv;
        g.v1 = (ay + h) * inv;
        g.x0 = static_cast<float>(x0);
        g.y0 = static_cast<float>(y0);
        g.x1 = static_cast<float>(x1);
        g.y1 = static_cast<float>(y1);
        g.blank = false;
    }
    // Glyphs without pixels are cached too, so one that did not fit is not tried again until the
    // cache is cleared.
    return glyphs_[key] = g;
}

}  // namespace render
