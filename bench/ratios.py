#!/usr/bin/env python3
"""The ratios the engine is held to, measured side by side.

Runs the benchmark programs of a build in turn, several rounds (pinned to one core when taskset
is there), takes each benchmark's fastest round (on a shared machine the other rounds measure the
other processes too) and prints every ratio beside its aim.

    python3 bench/ratios.py [--build build/default] [--rounds 5] [--core 2] [--smoke]

--smoke runs each program once for a minimal time and only checks that every ratio is measured
(a benchmark renamed or gone fails it); the figures it prints mean nothing.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

# (what, program, numerator, denominator, aim, whether the figure must be at most (True) or at least
# the aim). A denominator of None holds the numerator itself to the aim.
RATIOS = [
    ("native evaluation / hand-written", "native_bench", "BM_ImplicitWidthNative", "BM_ImplicitWidthHandWritten", 1.3, True),
    ("interpreted / native evaluation", "native_bench", "BM_ImplicitWidthInterpreted", "BM_ImplicitWidthNative", 8.0, False),
    ("re-evaluation / evaluation", "native_bench", "BM_ImplicitWidthReevaluateNative", "BM_ImplicitWidthNative", 2.0, True),
    ("hook / bare lookup", "native_bench", "BM_FindPrecompiledUnitHit", "BM_BareLookupCleanPath", 2.0, True),
    ("Control: source / unit", "loading_bench", "BM_ControlFromSource", "BM_ControlFromUnit", 10.0, False),
    ("Button: source / unit", "loading_bench", "BM_ButtonFromSource", "BM_ButtonFromUnit", 12.0, False),
    ("module: source / unit", "loading_bench", "BM_ModuleFromSource", "BM_ModuleFromUnit", 12.0, False),
    ("Button: unit / hand-built, time", "loading_bench", "BM_ButtonFromUnit", "BM_ButtonHandBuilt", 2.0, True),
    ("Button: unit / hand-built, bytes", "loading_bench", "BM_ButtonFromUnit:bytes", "BM_ButtonHandBuilt:bytes", 1.3, True),
    ("Button: unit / hand-built, allocations", "loading_bench", "BM_ButtonFromUnit:allocs", "BM_ButtonHandBuilt:allocs",
     1.5, True),
    ("Button hand-built, bytes", "loading_bench", "BM_ButtonHandBuilt:bytes", None, 10240, True),
    ("creation per button, 10,000 / 100", "scale_bench", "BM_CreateButtons/10000/manual_time:per_button",
     "BM_CreateButtons/100/manual_time:per_button", 1.3, True),
    ("palette change per button, 10,000 / 100", "scale_bench", "BM_PaletteChange/10000:per_button",
     "BM_PaletteChange/100:per_button", 1.3, True),
    ("change per binding in a diamond, 10,000 / 100", "engine_bench", "BM_DiamondChange/10000:per_binding",
     "BM_DiamondChange/100:per_binding", 1.3, True),
    ("repeater dots per dot, 10,000 / 1,000", "scale_bench", "BM_PageIndicatorDots/10000/manual_time:per_dot",
     "BM_PageIndicatorDots/1000/manual_time:per_dot", 1.3, True),
    ("combo box rows per row, 10,000 / 1,000", "scale_bench", "BM_ComboBoxRows/10000/manual_time:per_row",
     "BM_ComboBoxRows/1000/manual_time:per_row", 1.5, True),
    ("TabBar children per child, 10,000 / 100", "scale_bench", "BM_TabBarChildren/10000/manual_time:per_child",
     "BM_TabBarChildren/100/manual_time:per_child", 1.3, True),
    ("Menu children per child, 10,000 / 100", "scale_bench", "BM_MenuChildren/10000/manual_time:per_child",
     "BM_MenuChildren/100/manual_time:per_child", 1.3, True),
    ("declared properties per property, 20,000 / 1,000", "scale_bench",
     "BM_DeclaredProperties/20000/manual_time:per_property", "BM_DeclaredProperties/1000/manual_time:per_property", 1.3,
     True),
    ("destroying / creating per button at 10,000", "scale_bench", "BM_DestroyButtons/10000/manual_time:per_button",
     "BM_CreateButtons/10000/manual_time:per_button", 1.0, True),
]


def run(program, build, core, fastest, extra):
    command = [os.path.join(build, "bin", program), "--benchmark_format=json"] + extra
    if core is not None and shutil.which("taskset"):
        command = ["taskset", "-c", str(core)] + command
    env = dict(os.environ)
    env.setdefault("ZE_IMPORT_PATH", os.path.join(build, "imports"))
    out = subprocess.run(command, capture_output=True, text=True, env=env, check=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        values = {"": b["cpu_time"]}
        values.update({k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in values})
        for key, value in values.items():
            name = b["run_name"] + (":" + key if key else "")
            fastest[name] = min(fastest.get(name, value), value)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--smoke", action="store_true",
                        help="one quick round: check that every ratio is measured, not its aim")
    args = parser.parse_args()
    rounds, extra = (1, ["--benchmark_min_time=0.000001"]) if args.smoke else (args.rounds, [])
    results = {program: {} for program in sorted({r[1] for r in RATIOS})}
    for _ in range(rounds):
        for program, fastest in results.items():
            run(program, args.build, args.core, fastest, extra)
    failed = 0
    for what, program, top, bottom, aim, at_most in RATIOS:
        a = results[program].get(top)
        b = results[program].get(bottom) if bottom else 1.0
        if a is None or b is None or b == 0:
            print(f"{what:45s} (not measured)")
            failed += args.smoke
            continue
        ratio = a / b
        met = ratio <= aim if at_most else ratio >= aim
        failed += not met and not args.smoke
        verdict = "measured" if args.smoke else "met" if met else "not met"
        figures = f"{a:.4g} / {b:.4g}" if bottom else ""
        print(f"{what:45s} {ratio:9.2f}   aim {'<=' if at_most else '>='} {aim:<6g} {verdict:8s} {figures}")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
