#!/usr/bin/env python3
"""Warnings stop a build only where it asks for that (VANTOR_WARNINGS_AS_ERRORS), in every
build type and in a packager's build (no build type, dpkg-buildflags' flags); and the files
that GCC 12 warned about at -O2 compile without a warning.

usage: warnings_as_errors_test.py <source dir> <cmake> <generator> <make program>

Configures the project into temporary folders (configure only) with Debian's GCC and reads
the compile commands; then compiles those files as a RelWithDebInfo tree with warnings as
errors does. Exit 77 (skipped) when GCC or dpkg-buildflags is missing.
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SKIPPED = 77
# Where GCC 12 found warnings at -O2 that -O1 (the Release tree's tests) does not show.
WARNED = ["tests/plugin/KernelAllocationTest.cpp", "tests/ui/SampleFileLoaderTest.cpp", "tests/host/RenderToolTests.cpp"]


def main():
    source, cmake, generator, make_program = sys.argv[1:5]
    source = os.path.abspath(source)
    tools = {"g++": shutil.which("g++"), "gcc": shutil.which("gcc"), "dpkg-buildflags": shutil.which("dpkg-buildflags")}
    missing = [name for name, path in tools.items() if path is None]
    if missing:
        print("skipped: no " + ", ".join(missing))
        return SKIPPED

    failures = []
    env = {k: v for k, v in os.environ.items() if k not in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
    env.update(CC=tools["gcc"], CXX=tools["g++"])
    packager = dict(env)
    flags = subprocess.run([tools["dpkg-buildflags"], "--export=sh"], cwd=source, env=env, check=True,
                           capture_output=True, text=True).stdout
    for line in flags.splitlines():
        name, _, value = line.removeprefix("export ").partition("=")
        packager[name] = "".join(shlex.split(value))
    # CMake reads no CPPFLAGS (_FORTIFY_SOURCE): Debian's helper adds them to the compile flags.
    for name in ("CFLAGS", "CXXFLAGS"):
        packager[name] += " " + packager["CPPFLAGS"]

    with tempfile.TemporaryDirectory(prefix="vantor-warnings-") as scratch:

        def configure(tree, build_type, option, environment):
            args = [cmake, "-S", source, "-B", os.path.join(scratch, tree), "-G", generator,
                    "-DCMAKE_MAKE_PROGRAM=" + make_program, "-DCMAKE_BUILD_TYPE=" + build_type]
            if option is not None:
                args.append("-DVANTOR_WARNINGS_AS_ERRORS=" + option)
            done = subprocess.run(args, env=environment, capture_output=True, text=True)
            if done.returncode != 0:
                raise RuntimeError(f"configure {tree} {build_type!r} failed:\n{done.stdout}\n{done.stderr}")
            with open(os.path.join(scratch, tree, "compile_commands.json")) as f:
                return json.load(f)

        def check(commands, what, asked):
            own = [c for c in commands if c["file"].startswith(source + os.sep)]
            if not own:
                failures.append(f"{what}: none of the project's own files in the compile commands")
            # -Werror=format-security and the like are the packager's own choice.
            stopping = [c["file"] for c in commands if "-Werror" in shlex.split(c["command"])]
            if asked:
                unasked = [c["file"] for c in own if c["file"] not in stopping]
                if unasked:
                    failures.append(f"{what}: no -Werror for {len(unasked)} files, such as {unasked[0]}")
            elif stopping:
                failures.append(f"{what}: -Werror though not asked for, {len(stopping)} files, such as {stopping[0]}")

        def types_tree():
            # Later configures of a tree reuse its first one's findings: a few seconds each.
            for build_type in ("Debug", "Release", "RelWithDebInfo"):
                check(configure("types", build_type, None, env), build_type, False)
            commands = configure("types", "RelWithDebInfo", "ON", env)
            check(commands, "RelWithDebInfo, asked", True)
            return commands

        def packager_tree():
            check(configure("packager", "", None, packager), "a packager's build", False)
            check(configure("packager", "", "ON", packager), "a packager's build, asked", True)

        with ThreadPoolExecutor(2) as pool:
            types = pool.submit(types_tree)
            packaged = pool.submit(packager_tree)
            commands = types.result()
            packaged.result()

        def compile_warned(path):
            entry = next((c for c in commands if c["file"] == os.path.join(source, path)), None)
            if entry is None:
                return f"{path}: not in the RelWithDebInfo tree's compile commands"
            args = shlex.split(entry["command"])
            if "-Werror" not in args:
                return f"{path}: compiled without -Werror"
            # The tree is only configured: the precompiled header is read as text, and the
            # object goes into a folder the build would have made.
            if "-o" in args:
                os.makedirs(os.path.dirname(os.path.join(entry["directory"], args[args.index("-o") + 1])), exist_ok=True)
            done = subprocess.run(args, cwd=entry["directory"], env=env, capture_output=True, text=True)
            return f"{path}: does not compile with warnings as errors:\n{done.stderr[-6000:]}" if done.returncode else None

        with ThreadPoolExecutor(len(WARNED)) as pool:
            failures += [f for f in pool.map(compile_warned, WARNED) if f]

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
