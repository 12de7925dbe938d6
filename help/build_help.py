#!/usr/bin/env python3
"""Compiles the help file: the pages that the table of contents names, the
control popups (their ids looked up in resource.h) and a project file, staged
in one folder and compiled there by chmcmd. Fails on a topic page that is not
there, a page the contents leave out, or a popup for an unknown control."""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

# The help file numbers each control's popup as its id plus this.
CONTROL_TOPIC_BASE = 0x50000
# The ids of the system's own buttons, which resource.h does not define.
SYSTEM_IDS = {"IDOK": 1, "IDCANCEL": 2}
CONTENTS = "Quorbinet.hhc"
INDEX = "Quorbinet.hhk"
POPUPS = "Popups.txt"
STYLE = "help.css"

PROJECT = """[OPTIONS]
Compatibility=1.1 or later
Compiled file=Quorbinet.chm
Contents file={contents}
Index file={index}
Default topic=index.html
Display compile progress=No
Full-text search=Yes
Language=0x409 English (United States)
Title=Quorbinet Help

[FILES]
{files}
"""


def fail(message):
    sys.exit(f"build_help: {message}")


def topic_pages(header):
    return re.findall(r'\{(\d+), "([^"]+)"\}', header.read_text())


def contents_pages(contents):
    pages = re.findall(r'<param name="Local" value="([^"#]+)', contents.read_text(), re.IGNORECASE)
    return list(dict.fromkeys(pages))


def resource_ids(header):
    ids = dict(SYSTEM_IDS)
    for name, value in re.findall(r"^#define (\w+) (\d+)\s*$", header.read_text(), re.MULTILINE):
        ids[name] = int(value)
    return ids


def compiled_popups(source, ids):
    """The popups with their numbers in place of the controls' names."""
    out, seen = [], {}
    for line in source.read_text().splitlines():
        match = re.match(r"\.topic (\w+)$", line)
        if not match:
            if not line.startswith(";"):
                out.append(line)
            continue
        name = match.group(1)
        if name not in ids:
            fail(f"{source.name}: {name} is no control of resource.h")
        number = ids[name] + CONTROL_TOPIC_BASE
        if number in seen:
            fail(f"{source.name}: {name} and {seen[number]} share the popup {number}")
        seen[number] = name
        out.append(f".topic {number}")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    for option in ("source", "topics", "ids", "stage", "output", "chmcmd"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    source, stage = pathlib.Path(args.source), pathlib.Path(args.stage)

    pages = contents_pages(source / CONTENTS)
    for topic, page in topic_pages(pathlib.Path(args.topics)):
        if page not in pages:
            fail(f"the page {page} of topic {topic} is not in {CONTENTS}")
    for page in pages:
        if not (source / page).is_file():
            fail(f"{CONTENTS} names {page}, which is not there")
    for page in sorted(path.name for path in source.glob("*.html")):
        if page not in pages:
            fail(f"{page} is not in {CONTENTS}")

    shutil.rmtree(stage, ignore_errors=True)
    stage.mkdir(parents=True)
    for name in pages + [STYLE, CONTENTS, INDEX]:
        shutil.copy(source / name, stage / name)
    (stage / POPUPS).write_text(compiled_popups(source / POPUPS, resource_ids(pathlib.Path(args.ids))))
    files = "\n".join(pages + [STYLE, POPUPS])
    (stage / "Quorbinet.hhp").write_text(PROJECT.format(contents=CONTENTS, index=INDEX, files=files))

    result = subprocess.run([args.chmcmd, "--no-html-scan", "Quorbinet.hhp"], cwd=stage,
                            capture_output=True, text=True)
    compiled = stage / "Quorbinet.chm"
    if result.returncode != 0 or not compiled.is_file() or re.search(r"^(Error|Warning)", result.stdout, re.M):
        fail("chmcmd failed:\n" + result.stdout + result.stderr)
    shutil.copy(compiled, args.output)


if __name__ == "__main__":
    main()
