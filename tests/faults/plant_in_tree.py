#!/usr/bin/env python3
"""Plant the box's faults one at a time in this checkout's working tree, quicker than
plant-faults.py on a busy machine: only the box's test programs are rebuilt (build/dev, and
build/release for the walk), one at a time, the likeliest to catch the fault first, stopping at the
first that fails; the walk (all its rows at the default seed, then CI's seeds) runs only when all
others miss. textbox/ is restored with git after each fault, so run it in a checkout of its own
(git worktree add --detach build/plant/src) configured with the dev and release presets.

Usage: tests/faults/plant_in_tree.py ID...   (from that checkout's root; logs in build/plant-logs,
one line per fault printed and appended to build/plant-logs/summary.txt)
"""
import importlib.util, os, subprocess, sys, time, pathlib
src = pathlib.Path.cwd()
spec = importlib.util.spec_from_file_location("faults", src / "tests/faults/textbox_faults.py")
mod = importlib.util.module_from_spec(spec); spec.loader.exec_module(mod)
wanted = sys.argv[1:]
if not wanted or wanted[0] in ("-h", "--help"):
    print(__doc__)
    sys.exit(0 if wanted else 2)
byid = {f["id"]: f for f in mod.F}
faults = [byid[w] for w in wanted] if wanted else mod.F
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
logdir = src / "build/plant-logs"
logdir.mkdir(parents=True, exist_ok=True)
summary = open(logdir / "summary.txt", "a")
def run(cmd, log, extra_env=None, timeout=900):
    with open(log, "w") as fh:
        try:
            return subprocess.run(cmd, cwd=src, env=dict(env, **(extra_env or {})), stdout=fh,
                                  stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            return "timeout"
d = "build/dev/tests/textbox/"
def test(fid, name):
    target = "text_box_test" if name == "x11" else name
    if run(["cmake", "--build", "build/dev", "-j2", "--target", target], logdir / f"{fid}-b-{target}.log") != 0:
        return "BUILD FAILED"
    if name == "x11":
        r = run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", d + "text_box_test",
                 "primarySelectionAsQt", "x11KeysAsQt", "middleClick"], logdir / f"{fid}-x11.log",
                {"QT_QPA_PLATFORM": "xcb"}, 300)
        return "text_box_x11_test" if r != 0 else None
    return name if run([d + name], logdir / f"{fid}-{name}.log", None, 300) != 0 else None
for f in faults:
    p = src / f["file"]
    olds = f["old"] if isinstance(f["old"], list) else [f["old"]]
    news = f["new"] if isinstance(f["new"], list) else [f["new"]]
    text = p.read_text()
    counts = [text.count(o) for o in olds]
    if any(c != 1 for c in counts):
        print("%-4s NOT PLANTED counts %s" % (f["id"], counts), flush=True); continue
    for o, n in zip(olds, news): text = text.replace(o, n)
    p.write_text(text)
    t0 = time.time(); fid = f["id"]; caught = None
    order = {"a": ["text_box_accessible_test", "text_box_test", "text_parts_test"],
             "h": ["text_parts_test", "text_box_test", "text_box_accessible_test"],
             "b": ["text_parts_test", "text_box_test", "text_box_accessible_test"],
             "d": ["text_parts_test", "text_box_test", "text_box_accessible_test"]}.get(
        fid[0], ["text_box_test", "text_parts_test", "text_box_accessible_test"]) + ["x11"]
    try:
        for name in order:
            caught = test(fid, name)
            if caught: break
        if not caught:
            run(["cmake", "--build", "build/release", "-j2", "--target", "text_box_walk_test"],
                logdir / f"{fid}-wbuild.log")
            failed = []
            for s in ["", "3", "15", "16", "21", "52", "74", "81"]:
                r = run(["build/release/tests/textbox/text_box_walk_test"] + (["walk"] if s else []),
                        logdir / f"{fid}-walk{s or 'default'}.log", {"SIFROVANIE_WALK_SEED": s} if s else {}, 300)
                if r != 0: failed.append(s or "default")
            if failed: caught = "walk(" + ",".join(failed) + ")"
    finally:
        subprocess.run(["git", "checkout", "--", "textbox/"], cwd=src)
    line = "%-4s %-6s %4ds %s | %s" % (fid, "caught" if caught else "MISSED", time.time() - t0, caught or "", f["desc"])
    print(line, flush=True); summary.write(line + "\n"); summary.flush()
