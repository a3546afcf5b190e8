#!/usr/bin/python3
"""Validates the JSON export of korvex against its schema.

Usage: check_schema.py KORVEX SCHEMA FIXTURES-DIR

Runs korvex --json on every fixture and on a few logs made here (names in
any encoding, a team without players, no players at all, standard input),
validates every document against the schema, and checks that the schema
refuses documents that break the format.
"""
import copy
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema


def run_fixture(korvex, fixture, scratch):
    shutil.copytree(fixture / "logs", scratch / "logs")
    (scratch / "side").mkdir()
    (scratch / "out").mkdir()
    words = (fixture / "command").read_text().split()[1:]
    args = [str(scratch / w) if w.startswith("logs/") else
            str(scratch / "side") if w == "SIDE" else
            str(scratch / "out") if w == "OUT" else w for w in words]
    return run(korvex, ["--json", "-"] + args)


def run(korvex, args, stdin=b""):
    done = subprocess.run([str(korvex)] + args, input=stdin, capture_output=True, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"korvex {' '.join(args)} failed: {done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout.decode("utf-8"))


def made_logs(korvex, scratch):
    """Documents from logs that the fixtures do not have."""
    side = scratch / "side"
    side.mkdir()
    names = [b"Zo\xc3\xab", b"Z\x80ro", b"\x81\x8d\x8f\x90\x9d", b"nul\0tab\tbell\x07", b"a,b \"c\""]
    logs = {
        "names.log": b"Anna^7 got the RED flag!\r\n" +
                     b"".join(n + b"^7 was railed by Anna^7\r\n" for n in names),
        "blue-only.log": b"Anna^7 got the RED flag!\r\nAnna^7 suicides.\r\n",
        "empty.log": b"",
    }
    docs = {}
    for name, text in logs.items():
        (scratch / name).write_bytes(text)
        docs[name] = run(korvex, ["--side-dir", str(side), "--json", "-", str(scratch / name)])
    docs["standard input"] = run(korvex, ["--side-dir", str(side), "--report",
                                          str(scratch / "stdin.html"), "--json", "-", "-"],
                                 stdin=logs["names.log"])
    return docs


def broken(document):
    """Documents that break the format in one place each."""
    player = document["players"][0]
    cases = []
    for what, change in [
        ("wrong format", lambda d: d.update(format="other")),
        ("version 2", lambda d: d.update(version=2)),
        ("no teams", lambda d: d.pop("teams")),
        ("team green", lambda d: d["players"][0].update(team="green")),
        ("negative count", lambda d: d["players"][0].update(frags=-1)),
        ("count as text", lambda d: d["players"][0].update(deaths="5")),
        ("fractional count", lambda d: d["players"][0]["flags"].update(total=1.5)),
        ("missing flag count", lambda d: d["players"][0]["flags"].pop("grabs")),
        ("missing class", lambda d: d["players"][0]["classes"].pop("Sniper")),
        ("renamed column", lambda d: d["players"][0]["classes"]["Engineer"].update(
            {"Sentry Gun": d["players"][0]["classes"]["Engineer"].pop("Sentry")})),
        ("team totals as a number", lambda d: d["teams"].update(red=0)),
        ("name as bytes", lambda d: d["players"][0].update(name=[65])),
    ]:
        doc = copy.deepcopy(document)
        change(doc)
        cases.append((what, doc))
    assert player is document["players"][0]
    return cases


def main():
    korvex, schema_path, fixtures = (Path(a).resolve() for a in sys.argv[1:4])
    schema = json.loads(schema_path.read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    passed = failed = 0
    docs = {}
    with tempfile.TemporaryDirectory(prefix="korvex-schema-") as tmp:
        for fixture in sorted(p for p in fixtures.iterdir() if p.is_dir()):
            scratch = Path(tmp) / fixture.name
            scratch.mkdir()
            docs[fixture.name] = run_fixture(korvex, fixture, scratch)
        made = Path(tmp) / "made"
        made.mkdir()
        docs.update(made_logs(korvex, made))
    for name, doc in docs.items():
        errors = list(validator.iter_errors(doc))
        if errors:
            failed += 1
            print(f"FAIL {name}: {errors[0].message} at {list(errors[0].absolute_path)}")
        else:
            passed += 1
    assert docs["blue-only.log"]["teams"]["red"] is None
    assert docs["empty.log"]["players"] == []
    for what, doc in broken(docs["ctf-crlf"]):
        if validator.is_valid(doc):
            failed += 1
            print(f"FAIL the schema accepts a document with {what}")
        else:
            passed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
