#!/usr/bin/env python3
"""The install, the way a user or a packager does it: `cmake --install` of the
build into a scratch root (DESTDIR), then what landed there: the
programs, runnable from there; the sample datafiles, as in data/; the manual
pages, which groff formats without a warning; and nothing else.  Also that
the programs configure with the tests off where none of the test tools can
be found.

    install_check.py CASE      with CMAKE, KOVA_SOURCE, KOVA_BUILD, the
                               generator and the install directories (as
                               configured, absolute) in the environment
"""
import filecmp
import glob
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import check, run_cases  # noqa: E402

LIMIT_S = 240
PROGRAMS = ("kova", "tamber", "ft767sim", "tncsim", "kovachan")
MANUALS = ("kova.1", "tamber.1", "ft767sim.1", "tncsim.1", "kovachan.1")


def run(command, env=None):
    done = subprocess.run(command, env=dict(os.environ, **(env or {})), capture_output=True, text=True,
                          timeout=LIMIT_S)
    check(done.returncode == 0, "%s failed (%d):\n%s%s" % (" ".join(command), done.returncode, done.stdout,
                                                          done.stderr))
    return done


def staged(root, directory):
    return os.path.join(root, os.path.relpath(directory, "/"))


def case_installs_the_programs_data_and_manuals(scratch):
    run([os.environ["CMAKE"], "--install", os.environ["KOVA_BUILD"]], env={"DESTDIR": scratch})
    bindir = staged(scratch, os.environ["INSTALL_BINDIR"])
    datadir = staged(scratch, os.environ["INSTALL_DATADIR"])
    mandir = staged(scratch, os.environ["INSTALL_MANDIR"])
    samples = sorted(os.listdir(os.path.join(os.environ["KOVA_SOURCE"], "data")))

    expected = sorted([os.path.join(bindir, p) for p in PROGRAMS] + [os.path.join(datadir, f) for f in samples]
                      + [os.path.join(mandir, m) for m in MANUALS])
    installed = sorted(os.path.join(d, f) for d, _, files in os.walk(scratch) for f in files)
    check(installed == expected, "installed:\n  %s\nexpected:\n  %s" % ("\n  ".join(installed), "\n  ".join(expected)))

    for program in PROGRAMS:
        path = os.path.join(bindir, program)
        check(os.access(path, os.X_OK), "%s is not executable" % path)
        version = run([path, "--version"]).stdout
        check(version.startswith(program + " Version "), "%s --version printed %r" % (path, version))
    _, mismatch, errors = filecmp.cmpfiles(os.path.join(os.environ["KOVA_SOURCE"], "data"), datadir, samples,
                                           shallow=False)
    check(not mismatch and not errors, "sample datafiles differ from data/: %s %s" % (mismatch, errors))
    for manual in MANUALS:
        page = os.path.join(mandir, manual)
        formatted = run(["groff", "-man", "-Tutf8", "-ww", "-z", page])
        check(formatted.stderr == "", "groff warns about %s:\n%s" % (manual, formatted.stderr))


def configured_targets(build):
    """The targets of the build tree BUILD, as CMake's file API tells them
    (asked for before configuring)."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    with open(glob.glob(os.path.join(reply, "index-*.json"))[0]) as f:
        codemodel = json.load(f)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, codemodel)) as f:
        return {target["name"] for target in json.load(f)["configurations"][0]["targets"]}


def case_programs_configure_without_the_test_tools(scratch):
    query = os.path.join(scratch, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    tools_off = ["-DCMAKE_DISABLE_FIND_PACKAGE_%s=ON" % package for package in ("GTest", "Python3")]
    run([os.environ["CMAKE"], "-S", os.environ["KOVA_SOURCE"], "-B", scratch, "-G", os.environ["CMAKE_GENERATOR"],
         "-DKOVA_BUILD_TESTS=OFF"] + tools_off)
    targets = configured_targets(scratch)
    check(set(PROGRAMS) <= targets, "the programs are not all targets: %s" % sorted(targets))
    check("kova_tests" not in targets, "the tests are configured with KOVA_BUILD_TESTS=OFF: %s" % sorted(targets))


if __name__ == "__main__":
    run_cases(globals())
