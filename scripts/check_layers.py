#!/usr/bin/env python3
"""Checks the layer order over the `#include` lines of the source folders.

A folder includes only folders below it; folders of the same rank (the play folders, and
net/ with storage/) may include each other. server/ stands apart: it may include engine/,
platform/ and model/, and only app/ may include it. SDL, OpenGL, curl, libzip and Beast
headers stay in platform/ and render/ (and the servers).

    python3 scripts/check_layers.py [ROOT]     # exit 1 and one line per wrong include
    python3 scripts/check_layers.py --self-test
"""
import re
import sys
import tempfile
from pathlib import Path

# Lowest first; one entry per rank.
ORDER = [
    ["engine"],
    ["platform"],
    ["model"],
    ["solver"],
    ["config"],
    ["telemetry"],
    ["shell"],
    ["net", "storage"],
    ["core", "editor", "progression", "collab", "tutorial", "classroom"],
    ["scenes"],
    ["render"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(ORDER) for folder in folders}
SERVER = "server"
SERVER_MAY_INCLUDE = {"engine", "platform", "model", SERVER}
SERVER_INCLUDED_BY = {"app", SERVER}
# Folders that are not layers: a layer never includes them.
# (A top folder of the repository that is in none of these lists is reported, so that a new
# folder gets its place in the order.)
OUTSIDE = {"tests", "bench", "fuzz", "scripts", "docs", "content", "assets", "cmake", "build"}

# Outside libraries the game folders leave to platform/ and render/.
LIBRARY_HEADERS = re.compile(r"^(SDL2?/|SDL[_.]|GL/|GLES|EGL/|curl/|zip\.h|zipconf\.h|boost/(beast|asio))")
LIBRARY_USERS = {"platform", "render", SERVER}

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def allowed(source: str, target: str) -> bool:
    if source == target:
        return True
    if source == SERVER:
        return target in SERVER_MAY_INCLUDE
    if target == SERVER:
        return source in SERVER_INCLUDED_BY
    if target in OUTSIDE:
        return False
    if target not in RANK:
        return True  # not one of ours (a library header written with quotes)
    return RANK[target] <= RANK[source] if source in RANK else True


def check(root: Path) -> list[str]:
    faults = []
    for top in sorted(p for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")):
        known = top.name in RANK or top.name in OUTSIDE or top.name == SERVER
        if not known and any(f.suffix in SOURCES for f in top.rglob("*")):
            faults.append(f"{top.name}/: a source folder with no place in the layer order")
    folders = [f for f in list(RANK) + [SERVER] if (root / f).is_dir()]
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            name = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                quoted = QUOTED.match(line)
                if quoted and "/" in quoted.group(1):
                    target = quoted.group(1).split("/", 1)[0]
                    if not allowed(folder, target):
                        faults.append(f"{name}:{number}: {folder}/ may not include {quoted.group(1)}")
                angled = ANGLED.match(line)
                if angled and LIBRARY_HEADERS.match(angled.group(1)) and folder not in LIBRARY_USERS:
                    faults.append(f"{name}:{number}: {folder}/ may not include <{angled.group(1)}> "
                                  "(outside libraries stay in platform/ and render/)")
    return faults


def self_test() -> int:
    cases = [  # (file, its text, number of faults expected)
        ("engine/A.h", '#include "engine/B.h"\n#include <vector>\n', 0),
        ("model/A.h", '#include "engine/Math.h"\n#include "platform/Files.h"\n', 0),
        ("telemetry/A.h", '#include "core/AnswerJSON.h"\n', 1),
        ("config/A.h", '#include "shell/LangType.h"\n', 1),
        ("net/A.cpp", '  #  include "progression/EntireTrial.h"\n#include "storage/Db.h"\n', 1),
        ("core/A.cpp", '#include "editor/X.h"\n#include "tutorial/Y.h"\n#include "scenes/Z.h"\n', 1),
        ("scenes/A.cpp", '#include "tests/support/TestDirs.h"\n', 1),
        ("render/A.cpp", '#include <SDL.h>\n#include "scenes/S.h"\n', 0),
        ("shell/A.cpp", '#include <SDL_mixer.h>\n#include <curl/curl.h>\n#include "A.h"\n', 2),
        ("server/A.cpp", '#include "model/MapDataInfo.h"\n#include "net/AccountManager.h"\n', 1),
        ("app/A.cpp", '#include "server/Server.h"\n#include "render/GL.h"\n', 0),
        ("app/B.cpp", '#include <SDL.h>\n#include <boost/beast/http.hpp>\n#include <boost/json.hpp>\n', 2),
        ("core/B.cpp", '#include "server/Server.h"\n// #include "app/X.h"\n', 1),
        ("solver/A.cpp", '#include "model/MapDataInfo.h"\n#include "core/PlayerController.h"\n', 1),
        ("gadgets/A.cpp", '#include "engine/Math.h"\n', 0),
    ]
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text, _ in cases:
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        faults = check(root)
    wrong = 0
    if "gadgets/: a source folder with no place in the layer order" not in faults:
        print("self-test: a folder outside the order is not reported")
        wrong += 1
    for name, _, expected in cases:
        found = [f for f in faults if f.startswith(name + ":")]
        if len(found) != expected:
            print(f"self-test: {name}: expected {expected} fault(s), found {found}")
            wrong += 1
    print(f"self-test: {len(cases) - wrong} of {len(cases)} cases as expected")
    return 1 if wrong else 0


def main(argv: list[str]) -> int:
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order (see the README's layout section)")
        return 1
    print("every include follows the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
