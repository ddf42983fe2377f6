#!/usr/bin/env python3
"""The rig-control bridge end to end: kova in a tmux pane against ft767sim on
a pty, with KOVA_RIGCTLD set, and the rig-control library's own client
(rigctl with the NET rigctl model, 2) reading and setting the radio through
it, while the main menu is on screen and while another screen is open.

    rig_bridge.py --list | CASE      with KOVA, FT767SIM and TNCSIM naming the binaries

Every wait polls with a generous limit; nothing here measures time.
"""
import os
import socket
import subprocess
import time

from e2e_support import LIMIT_S, check, read_text, run_cases
from kova_pty import Kova, on_radio


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rigctl(port, *command):
    """rigctl's answer lines to one command through the bridge, and all it
    printed (it reports a failure on its standard output, with its trace)."""
    done = subprocess.run(["rigctl", "-m", "2", "-r", "127.0.0.1:%d" % port] + list(command),
                          capture_output=True, text=True, timeout=LIMIT_S)
    return done.stdout.strip().splitlines(), done.stdout + done.stderr


def with_bridge(work, steps):
    """kova with the bridge on a free port against ft767sim; `steps(kova, port)`
    runs in between; returns the radio's state file as the simulator saved it."""
    port = free_port()
    with on_radio(work, environment="KOVA_RIGCTLD=%d" % port) as (kova, radio):
        kova.wait_for("14.25000")
        steps(kova, port)
        kova.end()
    return read_text(radio.state_path)


def case_rigctl_reads_and_sets_at_the_menu(work):
    def steps(kova, port):
        answer, printed = rigctl(port, "f")
        check(answer == ["14250000"], "f: %s" % printed)
        answer, errors = rigctl(port, "m", "v", "s", "t", "e")
        check(answer == ["USB", "2400", "VFOA", "0", "VFOA", "0", "0"], "m v s t e: %r %s" % (answer, errors))
        answer, errors = rigctl(port, "F", "7074000")
        check(answer == [], "F: %s" % errors)
        shown = kova.wait_for("Freq:  7.07400")
        check("- Main Menu -" in shown, shown)
        check(rigctl(port, "f")[0] == ["7074000"], "f after F")
        answer, errors = rigctl(port, "F", "35000000")  # between the bands
        check("Invalid parameter" in errors, "F outside the bands: %s" % errors)
        check(rigctl(port, "f")[0] == ["7074000"], "f after a refused F")

    saved = with_bridge(work, steps)
    check("VFO A 707400 USB" in saved, "the simulator's VFO A is not 7.07400 MHz USB:\n" + saved)


def case_rigctl_changes_each_setting(work):
    """Each change as the library sends it: the library itself holds some
    back until the server has answered its own questions."""
    def steps(kova, port):
        for command, query, answer in ((["M", "LSB", "2400"], ["m"], ["LSB", "2400"]),
                                       (["V", "VFOB"], ["v", "f"], ["VFOB", "7050000"]),
                                       (["S", "1", "VFOB"], ["s", "v"], ["1", "VFOB", "VFOA"]),
                                       (["C", "885"], ["c"], ["885"]),
                                       (["E", "3"], ["v", "e"], ["MEM", "3"])):
            done, printed = rigctl(port, *command)
            check(done == [], "%s: %s" % (" ".join(command), printed))
            shown = rigctl(port, *query)[0]
            check(shown == answer, "%s after %s: %r" % (query, command, shown))

    saved = with_bridge(work, steps)
    for line in ("VFO A 1425000 LSB 58", "SPLIT ON", "OPERATING MEM", "SELECTED 3"):
        check(line in saved, "the simulator's state has no %r:\n%s" % (line, saved))


def case_rigctl_waits_while_a_screen_is_open(work):
    def steps(kova, port):
        kova.keys("5")
        kova.wait_for("- Select Mode Screen -")
        check(rigctl(port, "f")[0] == ["14250000"], "a query on the mode screen")
        setting = subprocess.Popen(["rigctl", "-m", "2", "-r", "127.0.0.1:%d" % port, "F", "14100000"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(1)
        check(setting.poll() is None, "the change did not wait for the menu")
        kova.keys("L")  # the mode screen ends; the menu carries the change out
        setting.wait(timeout=LIMIT_S)
        printed = setting.stdout.read() + setting.stderr.read()
        check(printed.strip() == "", "F after the screen: %s" % printed)
        kova.wait_for("Freq: 14.10000")
        check(rigctl(port, "f", "m")[0] == ["14100000", "LSB", "2400"], "f m after the change")

        kova.keys("7")  # the memory datafile menu, left open until the change is given up
        kova.wait_for("Choose a Memory Datafile:")
        answer, errors = rigctl(port, "F", "7074000")
        check("Communication timed out" in errors, "F given up: %s" % errors)
        kova.keys("Escape")
        kova.wait_for("- Main Menu -")
        check(rigctl(port, "f")[0] == ["14100000"], "f after the given-up change")

    saved = with_bridge(work, steps)
    check("VFO A 1410000 LSB" in saved, "the simulator's VFO A is not 14.10000 MHz LSB:\n" + saved)


def case_without_the_setting_there_is_no_socket(work):
    with Kova(work, "sim:ft767") as kova:
        kova.wait_for("- Main Menu -")
        pid = kova.pid()
        links = [os.readlink("/proc/%d/fd/%s" % (pid, fd)) for fd in os.listdir("/proc/%d/fd" % pid)]
        check(not any(link.startswith("socket:") for link in links), "kova holds sockets: %r" % links)
        kova.end()


if __name__ == "__main__":
    run_cases(globals(), programs=("KOVA", "FT767SIM", "TNCSIM"), tools=("tmux", "rigctl"))
