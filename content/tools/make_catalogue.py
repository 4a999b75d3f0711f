#!/usr/bin/env python3
"""Writes the catalogue from content/tools/stages.py: one stage file per designed stage, the
catalogue lists in content/level_details/ and the stage sections of content/README.md.

The star conditions are set from what the solver finds: the third star asks for the idea of
the chapter (crystals, a loop, an if, a function) with no more blocks than the shortest such
program. Run from the repository root:

    python3 content/tools/make_catalogue.py build/release/app/velmora-cli
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from stages import BLOCKS, LEVELS, STAGES, T  # noqa: E402

CONTENT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
LANGS = ["zh_HK", "zh_CN", "en_US", "es_MX", "th_TH"]
# The stages that were written by hand before the catalogue grew, and where they stand.
HAND_MADE = {1001: (14, "stage_01_first_steps.json"), 1002: (22, "stage_02_mind_the_crack.json"),
             1003: (15, "stage_03_up_the_steps.json"), 1004: (21, "stage_04_the_secret_switch.json"),
             1005: (25, "stage_05_mystery_boxes.json"), 1006: (24, "stage_06_helper_functions.json"),
             1007: (23, "stage_07_around_the_corner.json"), 1008: (11, "stage_08_two_friends.json")}
GUIDED = {88, 1, 51, 6, 10, 11, 79, 81, 67, 159, 191, 8, 158, 69, 71, 105, 106, 21, 182, 184, 206,
          50, 86, 87, 97, 102, 42, 98, 119, 155, 156, 157, 161, 163, 164, 107, 181}
MARK = "<!-- The stage sections below are written by content/tools/make_catalogue.py. -->"


def stage_file(s):
    return "stage_%03d_%s.json" % (s["id"], s["slug"])


def build_map(s):
    rows = s["rows"]
    tiles, objects, start, goal = [], [], None, None
    switches, doors = {}, {}
    for r, row in enumerate(rows):
        y = len(rows) - 1 - r
        for x, cell in enumerate(row.split()):
            if cell == "--":
                continue
            z, kind = int(cell[0]), cell[1]
            tile_type = {"#": 3, "x": 2}.get(kind, 1)
            if kind == "S":
                start = (x, y, z)
            if kind == "G":
                goal = (x, y, z)
                continue
            tiles.append({"posX": x, "posY": y, "posZ": z, "typeId": tile_type})
            pos = {"pos1X": x, "pos1Y": y, "pos1Z": z}
            if kind in "cfmb":
                objects.append(dict({"typeId": {"c": 1, "f": 3, "m": 4, "b": 5}[kind]}, **pos))
            elif kind in "st":
                switches[kind] = (x, y, z)
            elif kind in "de":
                doors["s" if kind == "d" else "t"] = (x, y, z)
    for key in sorted(switches):
        (a, b, c), (d, e, f) = switches[key], doors[key]
        objects.append({"typeId": 2, "pos1X": a, "pos1Y": b, "pos1Z": c, "pos2X": d, "pos2Y": e, "pos2Z": f})
    return tiles, objects, start, goal


def condition_text(cond):
    """The star grammar of a chapter's idea, e.g. "cst>=2&&if" -> "no_of_cst>=2&&if(n)>=1"."""
    parts = []
    for part in cond.split("&&"):
        if part.startswith("cst"):
            parts.append("no_of_cst" + part[3:])
        elif part.startswith("loop("):
            parts.append(part + ">=1")
        elif part == "if":
            parts.append("if(n)>=1")
        else:
            parts.append(part)
    return "&&".join(parts)


def idea_texts(cond):
    """What a child reads for a chapter's idea, one text per language."""
    texts = []
    for part in cond.split("&&"):
        m = re.match(r"cst>=(\d+)", part)
        if m:
            n = int(m.group(1))
            if n == 1:
                texts.append(T("收集水晶", "收集水晶", "Collect a crystal", "Recoge un cristal", "เก็บคริสตัล"))
            else:
                texts.append(T("收集%d粒水晶" % n, "收集%d颗水晶" % n, "Collect %d crystals" % n,
                               "Recoge %d cristales" % n, "เก็บคริสตัล %d เม็ด" % n))
        elif part.startswith("loop("):
            count = part[5:-1]
            if count.isdigit():
                texts.append(T("用重複%s次" % count, "用重复%s次" % count, "Use a loop of %s" % count,
                               "Usa un bucle de %s" % count, "ใช้การวนซ้ำ %s ครั้ง" % count))
            else:
                texts.append(T("用重複方塊", "用重复方块", "Use a loop", "Usa un bucle", "ใช้บล็อกวนซ้ำ"))
        elif part == "if":
            texts.append(T("用如果方塊", "用如果方块", "Use an if block", "Usa un bloque si", "ใช้บล็อกถ้า"))
        elif part.startswith("fcn1>="):
            n = part[6:]
            texts.append(T("用功能一%s次" % n, "用函数一%s次" % n, "Call function 1 %s times" % n,
                           "Llama a la función 1 %s veces" % n, "เรียกฟังก์ชัน 1 %s ครั้ง" % n))
    joined = {}
    for lang in LANGS:
        sep = {"zh_HK": "，", "zh_CN": "，", "en_US": ", ", "es_MX": ", ", "th_TH": " "}[lang]
        joined[lang] = sep.join(t[lang] for t in texts)
    return joined


def blocks_text(n, prefix=None):
    base = T("用最多%d個方塊" % n, "用最多%d个方块" % n, "use %d blocks or fewer" % n,
             "usa %d bloques o menos" % n, "ใช้ไม่เกิน %d บล็อก" % n)
    out = {}
    for lang in LANGS:
        if prefix is None:
            text = base[lang]
            out[lang] = text[0].upper() + text[1:] if lang in ("en_US", "es_MX") else text
        else:
            sep = {"zh_HK": "，", "zh_CN": "，", "en_US": " and ", "es_MX": " y ", "th_TH": " และ"}[lang]
            out[lang] = prefix[lang] + sep + base[lang]
    return out


FLAG = T("到達旗幟", "到达旗帜", "Reach the flag", "Llega a la bandera", "ไปถึงธง")


def palette(s):
    limits = []
    for item in s["palette"].split():
        code, _, limit = item.partition(":")
        limits.append({"typeId": BLOCKS[code], "limitCount": int(limit) if limit else -1})
    limits.append({"typeId": 13, "limitCount": s["total"]})
    return limits


def presets(s):
    out = list(s.get("preset", []))
    if "fpreset" in s:
        one, two = s["fpreset"]
        out.append({"type": 14, "isLocked": False, "count": one, "inMain": False, "commands": []})
        if two is not None:
            out.append({"type": 15, "isLocked": False, "count": two, "inMain": False, "commands": []})
    return out


def write_stage(s, star2, star3, display2, display3):
    tiles, objects, start, goal = build_map(s)
    doc = {
        "players": [{"startPosX": start[0], "startPosY": start[1], "startPosZ": start[2], "startRotation": s["face"],
                     "endPosX": goal[0], "endPosY": goal[1], "endPosZ": goal[2]}],
        "stageMap": tiles, "additonal": objects, "limitation": palette(s),
        "starCondition": {"star_1": "", "star_2": star2, "star_3": star3, "star_1_display": FLAG,
                          "star_2_display": display2, "star_3_display": display3},
        "presetCommand": presets(s), "isArModeOn": s.get("ar", 0), "totalNoOfCrystal": s.get("boxes", 0)}
    lines = ["{", '  "players": [']
    lines.append("    " + json.dumps(doc["players"][0], ensure_ascii=False))
    lines.append("  ],")
    for key in ("stageMap", "additonal", "limitation"):
        items = doc[key]
        if not items:
            lines.append('  "%s": [],' % key)
            continue
        lines.append('  "%s": [' % key)
        lines += ["    " + json.dumps(i, ensure_ascii=False) + ("," if k + 1 < len(items) else "")
                  for k, i in enumerate(items)]
        lines.append("  ],")
    sc = doc["starCondition"]
    lines.append('  "starCondition": {')
    keys = list(sc)
    for k, key in enumerate(keys):
        lines.append('    "%s": %s%s' % (key, json.dumps(sc[key], ensure_ascii=False), "," if k + 1 < len(keys) else ""))
    lines.append("  },")
    lines.append('  "presetCommand": ' + json.dumps(doc["presetCommand"], ensure_ascii=False) + ",")
    lines.append('  "isArModeOn": %d,' % doc["isArModeOn"])
    lines.append('  "totalNoOfCrystal": %d' % doc["totalNoOfCrystal"])
    lines.append("}")
    with open(os.path.join(CONTENT, stage_file(s)), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def bracketed(flat):
    """The solver's flat notation ("LP_L2,F,LP_end") in the README's bracket form ("LP_L2(F)")."""
    out = ""
    for code in flat.split(",") if flat else []:
        if code in ("LP_end", "IF_end"):
            out = out.rstrip(",") + "),"
        elif code.startswith(("LP_", "IF_")):
            out += code + "("
        else:
            out += code + ","
    return out.rstrip(",")


def write_conditions(s, cond, n):
    if cond:
        idea = idea_texts(cond)
        star2 = condition_text(cond)
        write_stage(s, star2, star2 + "&&no_of_cmds<=%d" % n, idea, blocks_text(n, idea))
    else:
        write_stage(s, "no_of_cmds<=%d" % (n + 2), "no_of_cmds<=%d" % n, blocks_text(n + 2), blocks_text(n))


def solve(cli, path, stars):
    out = subprocess.run([cli, "solve", "--stage", path, "--stars", str(stars), "--max-seconds", "20"],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def run(cli, path, program, f1, f2, seed):
    args = [cli, "run", "--stage", path, "--program", program, "--seed", str(seed)]
    if f1:
        args += ["--f1", f1]
    if f2:
        args += ["--f2", f2]
    return json.loads(subprocess.run(args, capture_output=True, text=True, check=True).stdout)


def main():
    cli = sys.argv[1]
    # Stages already solved are kept unless named again: make_catalogue.py CLI [ID ...]
    redo = {int(a) for a in sys.argv[2:]}
    cache_path = os.path.join(CONTENT, "tools", "solved.json")
    cache = {int(k): v for k, v in json.load(open(cache_path)).items()} if os.path.exists(cache_path) else {}
    results = {}
    for s in STAGES:
        if s["id"] in cache and (redo and s["id"] not in redo):
            results[s["id"]] = tuple(bracketed(p) if "_end" in p else p for p in cache[s["id"]])
            continue
        path = os.path.join(CONTENT, stage_file(s))
        cond = s.get("cond")
        # First without the block count, to learn the fewest blocks of the idea (or of a win).
        star2 = condition_text(cond) if cond else ""
        write_stage(s, star2, star2, FLAG, FLAG)
        best = solve(cli, path, 3)
        if not best.get("found"):
            sys.exit("%d: no program found: %s" % (s["id"], best))
        n = best["blocks"]
        program, f1, f2 = s["program"], s.get("f1", ""), s.get("f2", "")
        # The third star asks for no more blocks than the designed program when the solver's
        # shortest is a trick (nested loops) the chapter does not teach yet.
        write_conditions(s, cond, n)
        if s.get("fills"):
            # The game's run command places blocks after the preset ones and cannot fill the
            # preset's Loops and Ifs; `velmora-cli validate` plays this whole panel instead.
            if not best.get("fillsPreset"):
                sys.exit("%d: the solver's program does not fill the preset: %s" % (s["id"], best))
            results[s["id"]] = (program, f1, f2)
            print("%d %s: %d blocks (%s)" % (s["id"], stage_file(s), n, best["program"]), file=sys.stderr)
            cache[s["id"]] = results[s["id"]]
            with open(cache_path, "w") as f:
                json.dump(cache, f, indent=0)
            continue
        played = run(cli, path, program, f1, f2, 1)
        if played.get("ending") == "won" and played.get("blocks", 0) > n:
            write_conditions(s, cond, played["blocks"])
            played = run(cli, path, program, f1, f2, 1)
        if played.get("stars") != 3:
            print("%d: the designed program earns %s stars; shipping the solver's %s" %
                  (s["id"], played.get("stars"), best), file=sys.stderr)
            if best.get("fillsPreset"):
                sys.exit("%d: the solver's program fills the preset; design another" % s["id"])
            write_conditions(s, cond, n)
            program, f1, f2 = (bracketed(best["program"]), bracketed(best.get("f1", "")),
                               bracketed(best.get("f2", "")))
        if "shipped" in s and program == s["program"]:
            program = s["shipped"]
        results[s["id"]] = (program, f1, f2)
        print("%d %s: %d blocks (%s)" % (s["id"], stage_file(s), n, best["program"]), file=sys.stderr)
        cache[s["id"]] = results[s["id"]]
        with open(cache_path, "w") as f:
            json.dump(cache, f, indent=0)

    write_lists()
    write_readme(results)


def write_lists():
    old = json.load(open(os.path.join(CONTENT, "level_details", "levelstage.json"), encoding="utf-8"))
    old_info = {q["id"]: q["info"] for l in old["levels"] for c in l["stages"] for q in c["questions"]}
    by_chapter = {}
    for qid, (chapter, name) in HAND_MADE.items():
        by_chapter.setdefault(chapter, []).append((qid, name, None))
    for s in STAGES:
        by_chapter.setdefault(s["chapter"], []).append((s["id"], stage_file(s), s))
    order = json.load(open(os.path.join(CONTENT, "tools", "order.json"))) \
        if os.path.exists(os.path.join(CONTENT, "tools", "order.json")) else {}
    levels, sources = [], []
    for li, level in enumerate(LEVELS):
        chapters = []
        for ci, chapter in enumerate(level["chapters"]):
            entries = by_chapter[chapter["id"]]
            wanted = order.get(str(chapter["id"]))
            if wanted:
                entries.sort(key=lambda e: wanted.index(e[0]))
            questions = []
            for qi, (qid, name, s) in enumerate(entries):
                sources.append("%d||%s" % (qid, name))
                if s is None:
                    info = old_info[qid]
                else:
                    image = "/images/question_%d.png" % qid
                    info = {"objective": chapter["tip"],
                            "imagesAndText": [{"image": {l: image for l in LANGS}, "text": s["title"]}]}
                questions.append({"id": qid, "order": str(qi + 1), "showTutorial": qid in GUIDED,
                                  "fileName": "question_%d.json" % qid, "info": info})
            chapters.append({"id": chapter["id"], "name": str(ci + 1), "order": ci + 1,
                             "learningObjective": chapter["title"], "totalStars": 3 * len(questions),
                             "questions": questions})
        levels.append({"id": level["id"], "order": li + 1, "levelName": level["name"], "stages": chapters})
    with open(os.path.join(CONTENT, "level_details", "levelstage.json"), "w", encoding="utf-8") as f:
        json.dump({"levels": levels}, f, ensure_ascii=False, indent=2)
        f.write("\n")
    with open(os.path.join(CONTENT, "level_details", "question_sources.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(sources) + "\n")


def exercise_tags(s):
    kinds = set("".join(c[1] for row in s["rows"] for c in row.split() if c != "--"))
    heights = set(c[0] for row in s["rows"] for c in row.split() if c != "--")
    tags = ["floor"]
    for k, tag in (("x", "broken-tile"), ("#", "blocked-tile"), ("c", "good-crystal"), ("b", "bad-crystal"),
                   ("m", "magic-box"), ("s", "switch-door"), ("f", "fire")):
        if k in kinds:
            tags.append(tag)
    tags += ["end-flag", "goal-off-map"]
    if len(heights) > 1:
        tags.append("jump-up")
    if s.get("ar"):
        tags.append("ar-mode")
    if presets(s):
        tags.append("preset")
    return tags


def write_readme(results):
    path = os.path.join(CONTENT, "README.md")
    text = open(path, encoding="utf-8").read()
    head = text.split(MARK)[0].rstrip("\n")
    out = [head, "", MARK, ""]
    for s in STAGES:
        doc = json.load(open(os.path.join(CONTENT, stage_file(s)), encoding="utf-8"))
        sc = doc["starCondition"]
        program, f1, f2 = results[s["id"]]
        out.append("## %s — %s" % (stage_file(s), s["title"]["en_US"]))
        out.append("")
        out.append("Question %d. %s" % (s["id"], next(c for l in LEVELS for c in l["chapters"]
                                                      if c["id"] == s["chapter"])["tip"]["en_US"]))
        out.append("")
        out.append("- Exercises: " + ", ".join(exercise_tags(s)))
        out.append("- Stars: `%s` / `%s`" % (sc["star_2"], sc["star_3"]))
        out.append("- Program: `%s`" % program)
        if f1:
            out.append("- Function 1: `%s`" % f1)
        if f2:
            out.append("- Function 2: `%s`" % f2)
        out.append("- Wins with: 3 stars")
        out.append("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
