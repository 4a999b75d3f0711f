/*
 * Turns a seed into a small stage and a program to play on it. Generate lays out the tiles first,
 * then the objects, limits and star conditions, and last the three command lists, which List and
 * Block build by calling each other. Everything draws from one Rng, so adding, removing or moving
 * a draw changes what follows it for the same seed. Tests that keep seeds, as
 * test_Differential.cpp does, would then replay different plays.
 */
#include "PlayGenerator.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace playgen {

namespace {

using Json = nlohmann::ordered_json;

struct Rng {
    std::mt19937 engine;
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine) < p; }
};

Json Pos(const char* prefix, int x, int y, int z) {
    Json j;
    j[std::string(prefix) + "X"] = x;
    j[std::string(prefix) + "Y"] = y;
    j[std::string(prefix) + "Z"] = z;
    return j;
}

// Repeats in the table act as weights: F comes up 3 times in 13, J twice. F1 and F2 are called
// only from outside functions, so a generated function never calls itself or the other one.
std::string Leaf(Rng& r, bool inFunction) {
    static const char* const kMoves[] = {"F", "F", "F", "TL", "TR", "J", "J", "C", "N", "S", "W", "E", "Stop"};
    if (!inFunction && r.Chance(0.12)) return r.Chance(0.5) ? "F1" : "F2";
    return kMoves[r.Int(0, 12)];
}

std::string List(Rng& r, int blocks, int depth, bool inFunction, bool& endlessUsed);

// Takes one block from the caller's budget for itself and, for a loop or an If, up to three more
// for its body, so a List of n blocks holds exactly n, nested ones included. From a budget of 5
// with an inner of 2, the caller is left with 2. Loops and Ifs open only at depths 0 and 1, which
// bounds the recursion.
std::string Block(Rng& r, int& budget, int depth, bool inFunction, bool& endlessUsed) {
    --budget;
    if (depth < 2 && budget >= 1 && r.Chance(0.25)) {
        int inner = std::min(budget, r.Int(0, 3));
        budget -= inner;
        if (r.Chance(0.5)) {
            static const char* const kConditions[] = {"IF_Cs", "IF_Cl", "IF_Cr", "IF_Cc"};
            return std::string(kConditions[r.Int(0, 3)]) + "(" + List(r, inner, depth + 1, inFunction, endlessUsed) + ")";
        }
        std::string count = std::to_string(r.Int(1, 5));
        // The flag is shared by all three lists, so a play has at most one endless loop, and it
        // stands at the top level of the main program.
        if (!endlessUsed && depth == 0 && !inFunction && r.Chance(0.15)) {
            count = "inf";
            endlessUsed = true;
        }
        return "LP_L" + count + "(" + List(r, inner, depth + 1, inFunction, endlessUsed) + ")";
    }
    return Leaf(r, inFunction);
}

std::string List(Rng& r, int blocks, int depth, bool inFunction, bool& endlessUsed) {
    std::string out;
    int budget = blocks;
    while (budget > 0) {
        if (!out.empty()) out += ",";
        out += Block(r, budget, depth, inFunction, endlessUsed);
    }
    return out;
}

}  // namespace

GeneratedPlay Generate(uint32_t seed) {
    Rng r{std::mt19937(seed)};
    const int w = r.Int(2, 5), h = r.Int(2, 5);
    // A height field that mostly climbs by single steps, with holes and rocks.
    std::vector<std::vector<int>> height(w, std::vector<int>(h, -1));
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (r.Chance(0.12)) continue;
            height[x][y] = r.Chance(0.6) ? 0 : r.Int(0, 2);
            cells.emplace_back(x, y);
        }
    // The start and the goal need a cell each. Two flat neighbours replace whatever was drawn;
    // they are in range because w and h are at least 2.
    if (cells.size() < 2) {
        cells = {{0, 0}, {1, 0}};
        height[0][0] = height[1][0] = 0;
    }
    std::shuffle(cells.begin(), cells.end(), r.engine);

    GeneratedPlay play;
    Json& s = play.stage;
    s = Json::object();
    Json map = Json::array();
    std::vector<int> kind(cells.size(), 1);
    for (size_t i = 0; i < cells.size(); ++i) {
        auto [x, y] = cells[i];
        // Cells 0 and 1, the start and the goal, stay type 1.
        if (i >= 2 && r.Chance(0.12)) kind[i] = 2;       // broken
        else if (i >= 2 && r.Chance(0.06)) kind[i] = 3;  // rock, never walkable
        map.push_back({{"posX", x}, {"posY", y}, {"posZ", height[x][y]}, {"typeId", kind[i]}});
    }
    auto [sx, sy] = cells[0];
    auto [gx, gy] = cells[1];
    Json player = {{"startPosX", sx}, {"startPosY", sy}, {"startPosZ", height[sx][sy]}, {"startRotation", r.Int(0, 5)},
                   {"endPosX", gx},   {"endPosY", gy},   {"endPosZ", height[gx][gy]}};
    s["players"] = Json::array({player});
    s["stageMap"] = map;

    // Objects on distinct walkable tiles other than the goal; a switch may share a crystal's tile.
    Json extra = Json::array();
    std::vector<size_t> free;
    for (size_t i = 0; i < cells.size(); ++i)
        if (i != 1 && kind[i] != 3) free.push_back(i);
    std::shuffle(free.begin(), free.end(), r.engine);
    size_t next = 0;
    // Hands out each free tile once, then -1, which place ignores. With two cells only the start
    // is free, so a second take gets -1.
    auto take = [&]() -> int { return next < free.size() ? static_cast<int>(free[next++]) : -1; };
    int boxes = 0;
    auto place = [&](int type, int at) {
        if (at < 0) return;
        auto [x, y] = cells[at];
        Json e = {{"typeId", type}};
        e.update(Pos("pos1", x, y, height[x][y]));
        if (type == 2) {
            // The door stands on another tile (sometimes the goal's, sometimes nowhere).
            int door = r.Int(0, static_cast<int>(cells.size()) - 1);
            auto [dx, dy] = cells[door];
            // Columns end at w - 1, so w + 1 names no tile.
            if (r.Chance(0.1)) e.update(Pos("pos2", w + 1, 0, 0));
            else e.update(Pos("pos2", dx, dy, height[dx][dy]));
        }
        if (type == 4) ++boxes;
        extra.push_back(e);
    };
    for (int type : {1, 1, 5, 4, 4, 4}) {
        if (r.Chance(0.45)) place(type, take());
    }
    if (r.Chance(0.5)) {
        int at = r.Int(0, static_cast<int>(cells.size()) - 1);
        if (at != 1) place(2, at);
    }
    if (r.Chance(0.2)) place(3, take());  // a fire: the scene never builds one
    s["additonal"] = extra;

    Json limits = Json::array();
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}) limits.push_back({{"typeId", c}, {"limitCount", -1}});
    limits.push_back({{"typeId", 13}, {"limitCount", 20}});
    s["limitation"] = limits;
    static const char* const kStar2[] = {"", "no_of_cst>=1", "no_of_cmds<=8", "loop(n)>=1", "fcn1>=1"};
    static const char* const kStar3[] = {"", "no_of_cst>=2", "no_of_cmds<=5&&no_of_cst>=1", "if(n)>=1", "loop(k)=0"};
    s["starCondition"] = {{"star_1", ""}, {"star_2", kStar2[r.Int(0, 4)]}, {"star_3", kStar3[r.Int(0, 4)]}};
    s["presetCommand"] = Json::array();
    s["isArModeOn"] = 0;
    // With boxes present the total never exceeds their number: two boxes give 0, 1 or 2.
    s["totalNoOfCrystal"] = boxes ? r.Int(0, boxes) : r.Int(0, 1);

    bool endless = false;
    play.program = List(r, r.Int(1, 10), 0, false, endless);
    play.f1 = r.Chance(0.6) ? List(r, r.Int(1, 4), 0, true, endless) : "";
    play.f2 = r.Chance(0.4) ? List(r, r.Int(1, 3), 0, true, endless) : "";
    return play;
}

}  // namespace playgen
