#!/usr/bin/env python3
"""--help and --version of the real programs, run in a pseudo-terminal the way
a user types them: as the only argument they are answered on the standard
output with nothing else done (no host setting read, no terminal taken, no
device opened); among other arguments they are the program's own command
line, as before.

    help_and_version.py CASE      with KOVA, TAMBER, FT767SIM, TNCSIM and
                                  KOVACHAN naming the binaries, KOVA_SOURCE the
                                  source tree and PROJECT_VERSION the version
                                  of the simulators and the converter

A host setting that cannot be read (KOVA_COM1=sim:unknown) is in the
environment of every run: a program that reads its settings ends with status
2 and says so, which is how a run shows whether it got that far.
"""
import os
import re
import select
import subprocess
import termios

from e2e_support import check, run_cases

PROGRAMS = {name: os.environ.get(name.upper(), "") for name in ("kova", "tamber", "ft767sim", "tncsim", "kovachan")}
LIMIT_S = 30
UNREADABLE_SETTING = ("KOVA_COM1", "sim:unknown")


def run_in_pty(program, arguments):
    """Runs PROGRAM with ARGUMENTS, its input and output on a fresh pty and
    its standard error on a pipe; returns (status, output, error, whether the
    terminal's settings were left as they were)."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    env = dict(os.environ, TERM="xterm-256color", KOVA_COM2="none")
    env[UNREADABLE_SETTING[0]] = UNREADABLE_SETTING[1]
    process = subprocess.Popen([PROGRAMS[program]] + arguments, stdin=slave, stdout=slave,
                               stderr=subprocess.PIPE, env=env, start_new_session=True)
    error = process.communicate(timeout=LIMIT_S)[1].decode("utf-8")
    output = b""
    while select.select([master], [], [], 0)[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    unchanged = termios.tcgetattr(slave) == before
    os.close(slave)
    os.close(master)
    return process.returncode, output.decode("utf-8").replace("\r\n", "\n"), error, unchanged


def host_settings():
    """Every host setting the stand-in reads, as its source names them."""
    source = open(os.path.join(os.environ["KOVA_SOURCE"], "pc", "host", "host_settings.cpp")).read()
    names = sorted(set(re.findall(r'"(KOVA_[A-Z0-9_]+)', source)))
    check(names, "no host settings found in pc/host/host_settings.cpp: every check against them would pass")
    return names


def case_answered_alone_with_nothing_else_done(_work):
    versions = {"kova": "Version 1.60", "tamber": "Version 1.51",
                "ft767sim": "Version " + os.environ["PROJECT_VERSION"],
                "tncsim": "Version " + os.environ["PROJECT_VERSION"],
                "kovachan": "Version " + os.environ["PROJECT_VERSION"]}
    for program in PROGRAMS:
        status, out, err, unchanged = run_in_pty(program, ["--version"])
        check((status, out, err) == (0, "%s %s\n" % (program, versions[program]), ""),
              "%s --version: status %d, stdout %r, stderr %r" % (program, status, out, err))
        check(unchanged, "%s --version changed the terminal's settings" % program)

        status, out, err, unchanged = run_in_pty(program, ["--help"])
        check(status == 0 and err == "", "%s --help: status %d, stderr %r" % (program, status, err))
        check(out.startswith("usage: %s " % program) and out.endswith("See %s(1).\n" % program),
              "%s --help printed %r" % (program, out))
        check("\x1b" not in out, "%s --help sent escape sequences: %r" % (program, out))
        check(all(len(line) < 80 for line in out.splitlines()), "%s --help has lines of 80 columns or more" % program)
        check(unchanged, "%s --help changed the terminal's settings" % program)
        if program in ("kova", "tamber"):
            missing = [name for name in host_settings() if name not in out]
            check(not missing, "%s --help does not name the host settings %s" % (program, missing))


def case_among_other_arguments_they_are_the_command_line(_work):
    for program, arguments in (("kova", ["/2", "--help"]), ("kova", ["--version", "/pst"]),
                               ("tamber", ["--help", "x"]), ("tamber", ["2mr", "--version"])):
        status, out, err, unchanged = run_in_pty(program, arguments)
        shown = "%s %s: status %d, stdout %r, stderr %r" % (program, " ".join(arguments), status, out, err)
        check(status == 2 and "=".join(UNREADABLE_SETTING) in err, shown)
        check("usage:" not in out and "Version" not in out, shown)
        check(unchanged, "%s %s changed the terminal's settings" % (program, " ".join(arguments)))


def case_every_host_setting_is_in_the_manual(_work):
    manual = open(os.path.join(os.environ["KOVA_SOURCE"], "man", "kova.1")).read().replace("\\_", "_")
    missing = [name for name in host_settings() if name not in manual]
    check(not missing, "kova(1) does not describe the host settings %s" % missing)


def case_every_datafile_letter_is_in_the_manual_and_the_readme(_work):
    """The menus show topics, not file names: the tables of kova(1) and the
    README say which file is behind which letter, as the menus have them."""
    source = os.environ["KOVA_SOURCE"]
    menus = open(os.path.join(source, "modules", "kovamvfo_files.cpp")).read()
    manual = open(os.path.join(source, "man", "kova.1")).read()
    readme = open(os.path.join(source, "README.md")).read()
    for extension in ("MEM", "DAT"):
        files = ["%s.%s" % (stem, extension) for stem in re.findall(r'"(Y767\w+) *\.%s"' % extension, menus)]
        check(len(files) == {"MEM": 17, "DAT": 10}[extension], "the menus' .%s files not found: %s" % (extension, files))
        for letter, name in zip("ABCDEFGHIJKLMNOPQ", files):
            check(re.search(r"^%s +%s " % (letter, re.escape(name)), manual, re.MULTILINE),
                  "kova(1) has no line for key %s, %s" % (letter, name))
            check("| %s | `%s` |" % (letter, name) in readme, "README.md has no row for key %s, %s" % (letter, name))


if __name__ == "__main__":
    run_cases(globals(), programs=("KOVA", "TAMBER", "FT767SIM", "TNCSIM", "KOVACHAN"))
