// velmora-pack: builds the packaged content from the text sources under content/ (run by the
// build, never by the game). Every output is written whole and then renamed into place.
//
//   velmora-pack db <out.db> <schema.sql> <user_version>
//   velmora-pack level-details <out.zip> <levels checksum out> <questions checksum out> <level_details dir> <stages dir>
//   velmora-pack tncpp <out.zip> <checksum out> <tncpp dir>
//   velmora-pack stage-images <out.zip> <level_details dir> <stages dir>
//
// Checksums are SHA-256 in lower-case hex: of "levelstage.json" for the level details, of each
// question's stage definition for the question packages, and of "tncpp.zip" for the terms.
// Entries are written in an order whose last entry is the one the game checks for presence,
// so that a package whose marker is in place is complete.

#include "platform/Files.h"
#include "platform/Sha256.h"
#include "platform/SqliteDatabase.h"
#include "platform/ZipWriter.h"

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Files;

namespace {

[[noreturn]] void Die(const std::string& message) {
    std::cerr << "velmora-pack: " << message << "\n";
    std::exit(1);
}

std::string Read(const fs::path& file) {
    std::string error;
    auto text = Files::ReadText(file, Files::kDefaultReadCap, &error);
    if (!text) Die(error);
    return *text;
}

void Write(const fs::path& file, const std::string& bytes) {
    std::string error;
    if (!Files::WriteAtomic(file, bytes, &error)) Die(error);
}

// The question sources: "<question id>||<stage file>" per line.
std::vector<std::pair<int, std::string>> QuestionSources(const fs::path& levelDetailsDir) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& line : Files::SplitLines(Read(levelDetailsDir / "question_sources.txt"))) {
        auto sep = line.find("||");
        if (line.empty() || sep == std::string::npos) continue;
        out.emplace_back(std::stoi(line.substr(0, sep)), line.substr(sep + 2));
    }
    if (out.empty()) Die("no question sources");
    return out;
}

void CloseZip(platform::ZipWriter& zip, const fs::path& out) {
    std::string error;
    if (!zip.Close(&error)) Die(out.filename().string() + ": " + error);
}

int BuildDatabase(const fs::path& out, const fs::path& schema, int version) {
    fs::path temp = out;
    temp += ".building";
    fs::remove(temp);
    try {
        platform::SqliteDatabase db(temp);
        db.ExecuteScript(Read(schema));
        db.SetUserVersion(version);
    } catch (const platform::SqliteException& e) {
        Die(schema.filename().string() + ": " + e.what());
    }
    std::string error;
    if (!Files::Move(temp, out, &error)) Die(error);
    return 0;
}

int BuildLevelDetails(const fs::path& out, const fs::path& levelsChecksum, const fs::path& questionsChecksum,
                      const fs::path& levelDetailsDir, const fs::path& stagesDir) {
    const std::string catalogue = Read(levelDetailsDir / "levelstage.json");
    if (!nlohmann::json::accept(catalogue)) Die("levelstage.json is not valid JSON");
    platform::ZipWriter zip(out);
    std::string questionLines;
    for (const auto& [id, file] : QuestionSources(levelDetailsDir)) {
        const std::string stage = Read(stagesDir / file);
        zip.AddFile("question_" + std::to_string(id) + ".json", stage);
        questionLines += std::to_string(id) + "||" + platform::Sha256::Of(stage) + "\n";
    }
    zip.AddFile("levelstage.json", catalogue);  // last: its presence means the rest is there
    CloseZip(zip, out);
    Write(levelsChecksum, "level||" + platform::Sha256::Of(catalogue) + "\n");
    Write(questionsChecksum, questionLines);
    return 0;
}

int BuildTerms(const fs::path& out, const fs::path& checksum, const fs::path& tncppDir) {
    std::string version = Read(tncppDir / "version.txt");
    version.erase(std::remove_if(version.begin(), version.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                  version.end());
    if (version.empty()) Die("tncpp/version.txt is empty");
    platform::ZipWriter zip(out);
    zip.AddFolder("tncpp/");
    for (const char* code : {"zh_HK", "zh_CN", "en_US", "es_MX", "th_TH"})
        zip.AddFile(std::string("tncpp/") + code + ".txt", Read(tncppDir / (std::string(code) + ".txt")));
    CloseZip(zip, out);
    auto sum = platform::Sha256::OfFile(out);
    if (!sum) Die("cannot read " + out.string());
    Write(checksum, version + "||" + *sum + "\n");
    return 0;
}

// ---- pictures: a top view of a stage's tiles ----

struct Picture {
    int w, h;
    std::vector<unsigned char> rgb;
    Picture(int width, int height) : w(width), h(height), rgb(static_cast<size_t>(width * height * 3), 0) {}
    void Fill(int x0, int y0, int x1, int y1, unsigned r, unsigned g, unsigned b) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                auto* p = &rgb[static_cast<size_t>((y * w + x) * 3)];
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(b);
            }
    }
    std::string Png() const {
        std::string out;
        stbi_write_png_to_func(
            [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
            &out, w, h, 3, rgb.data(), w * 3);
        if (out.empty()) Die("cannot encode a picture");
        return out;
    }
};

void Sky(Picture& p) {
    for (int y = 0; y < p.h; ++y) p.Fill(0, y, p.w, y + 1, 40 + y * 60 / p.h, 70 + y * 80 / p.h, 140 + y * 60 / p.h);
}

std::string StagePicture(const std::string& stageText) {
    auto stage = nlohmann::json::parse(stageText, nullptr, false);
    Picture p(256, 256);
    Sky(p);
    if (stage.is_discarded() || !stage.contains("stageMap")) return p.Png();
    int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    for (const auto& t : stage["stageMap"]) {
        minX = std::min(minX, t.value("posX", 0));
        maxX = std::max(maxX, t.value("posX", 0));
        minY = std::min(minY, t.value("posY", 0));
        maxY = std::max(maxY, t.value("posY", 0));
    }
    if (minX > maxX) return p.Png();
    const int cells = std::max(maxX - minX + 1, maxY - minY + 1);
    const int cell = std::max(4, 224 / cells);
    const int ox = (256 - cell * (maxX - minX + 1)) / 2, oy = (256 - cell * (maxY - minY + 1)) / 2;
    auto box = [&](int x, int y, int inset, unsigned r, unsigned g, unsigned b) {
        int px = ox + (x - minX) * cell, py = oy + (maxY - y) * cell;  // north up
        p.Fill(px + inset, py + inset, px + cell - inset, py + cell - inset, r, g, b);
    };
    static const unsigned kinds[][3] = {{120, 200, 110}, {150, 150, 160}, {220, 180, 90}, {200, 90, 70}, {90, 160, 220}};
    for (const auto& t : stage["stageMap"]) {
        const unsigned* c = kinds[static_cast<unsigned>(std::max(0, t.value("typeId", 1) - 1)) % 5];
        int z = t.value("posZ", 0);
        box(t.value("posX", 0), t.value("posY", 0), 1, std::min(255u, c[0] + 20u * z), std::min(255u, c[1] + 20u * z),
            std::min(255u, c[2] + 20u * z));
    }
    if (stage.contains("players"))
        for (const auto& pl : stage["players"]) {
            box(pl.value("endPosX", 0), pl.value("endPosY", 0), cell / 3, 230, 40, 40);
            box(pl.value("startPosX", 0), pl.value("startPosY", 0), cell / 4, 40, 60, 230);
        }
    return p.Png();
}

std::string GeneralPicture() {
    Picture p(256, 256);
    Sky(p);
    for (int i = 0; i < 256; i += 32) {
        p.Fill(i, 0, i + 1, 256, 200, 210, 240);
        p.Fill(0, i, 256, i + 1, 200, 210, 240);
    }
    p.Fill(96, 112, 160, 176, 230, 230, 240);  // the robot's body
    p.Fill(108, 128, 120, 140, 40, 60, 230);
    p.Fill(136, 128, 148, 140, 40, 60, 230);
    return p.Png();
}

// The stage's picture as the game rendered it (content/pictures, made by
// scripts/render_stage_pictures.sh); a plain top view when the stage has not been rendered yet.
std::string StagePictureOf(const fs::path& stagesDir, int id, const std::string& file) {
    const fs::path rendered = stagesDir / "pictures" / ("question_" + std::to_string(id) + ".png");
    if (fs::is_regular_file(rendered)) return Read(rendered);
    std::cerr << "velmora-pack: question " << id << " has no rendered picture; a top view stands in\n";
    return StagePicture(Read(stagesDir / file));
}

int BuildStageImages(const fs::path& out, const fs::path& levelDetailsDir, const fs::path& stagesDir) {
    platform::ZipWriter zip(out);
    zip.AddFolder("images/");
    zip.AddFile("images/General_1.png", GeneralPicture());
    std::string manifest = "images/General_1.png\n";
    std::vector<std::pair<std::string, std::string>> pictures;
    for (const auto& [id, file] : QuestionSources(levelDetailsDir)) {
        std::string name = "images/question_" + std::to_string(id) + ".png";
        pictures.emplace_back(name, StagePictureOf(stagesDir, id, file));
        manifest += name + "\n";
    }
    // Last: the folder whose presence tells the game that the pictures are unpacked. The
    // briefing reads its picture from "Resources/<language>/images/...", one folder for each of
    // the briefing's language codes; the pictures show no words, so each folder has the same.
    zip.AddFolder("Resources/");
    for (const char* lang : {"en", "sc", "tc"}) {
        zip.AddFile(std::string("Resources/") + lang + "/images/General_1.png", GeneralPicture());
        for (const auto& [name, png] : pictures) zip.AddFile(std::string("Resources/") + lang + "/" + name, png);
    }
    zip.AddFile("Resources/stage_images.txt", manifest);
    CloseZip(zip, out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "db") return BuildDatabase(a[1], a[2], std::stoi(a[3]));
    if (a.size() == 6 && a[0] == "level-details") return BuildLevelDetails(a[1], a[2], a[3], a[4], a[5]);
    if (a.size() == 4 && a[0] == "tncpp") return BuildTerms(a[1], a[2], a[3]);
    if (a.size() == 4 && a[0] == "stage-images") return BuildStageImages(a[1], a[2], a[3]);
    Die("usage: see the head of content/pack/velmora_pack.cpp");
}
