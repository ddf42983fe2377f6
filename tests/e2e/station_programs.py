#!/usr/bin/env python3
"""WSJT-X 2.6.1 and fldigi 4.1.23 as they reach the radio through the bridge:
the command sequences the real programs sent through the rig-control
library's NET rigctl model (clients/*.log, recorded by a logging proxy in
front of an earlier kova), replayed against kova on ft767sim, each line sent
when the program would have sent it, and every reply held to what the
library reads from it: its form, RPRT 0 for every change the radio can make,
the frequency and mode a client set read back as set.

A program waits for the reply to each line before it sends the next, unless
it gave up waiting (fldigi sends a change again every 205 ms until it is
answered): a line that followed a change within 0.3 s in the recording is
sent without waiting for that change's reply.  Pauses longer than 50 ms are
cut to that.  Connections that sent the very same lines as one replayed
before (WSJT-X reconnects twenty times alike) are left out.  T, the
transmitter keyed, is left out too: the recording was made while the bridge
told the library that the rig keys its own PTT; now it says that it keys
none, and the library sends no T.

    station_programs.py --list | CASE      with KOVA, FT767SIM and TNCSIM naming the binaries
"""
import ast
import os
import re
import socket
import threading
import time

from e2e_support import LIMIT_S, check, radio_state, read_text
from kova_pty import on_radio
from rig_bridge import free_port

CLIENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clients")
LINE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d{3}) (c\d+) (client|server) (.*)$")
SHORTEST_PAUSE_S, RETRY_WITHIN_S = 0.05, 0.3

HZ, PASSBAND = r"\d+", r"\d+"
MODE = r"(USB|LSB|CW|AM|FM|RTTY|PKTUSB|PKTLSB|PKTFM)"
VFO = r"(VFOA|VFOB|MEM)"
# The reply lines of each query, as forms; a change is answered with one report.
QUERY_FORMS = {"\\chk_vfo": ["0"], "v": [VFO], "f": [HZ], "m": [MODE, PASSBAND], "s": ["[01]", VFO], "t": ["[01]"],
               "i": [HZ], "x": [MODE, PASSBAND], "\\get_lock_mode": ["0"], "q": ["RPRT 0"]}
CHANGES = ("F", "M", "X", "S", "I", "V", "E", "H", "C")
MODES_THE_RADIO_LACKS = ("CWR", "RTTYR")
# The radio's own mode of each mode a client may set.
RADIO_MODE = {"PKTUSB": "USB", "PKTLSB": "LSB", "PKTFM": "FM", "RTTY": "FSK"}


def recorded_connections(name):
    """The client lines of each connection of a recording, in order, each
    with its time in seconds."""
    connections = {}
    with open(os.path.join(CLIENTS, name)) as f:
        for line in f:
            match = LINE.match(line.rstrip("\n"))
            if not match or match.group(5) != "client":
                continue
            text = ast.literal_eval(match.group(6))
            if text.startswith("<"):  # <closed>, <error ...>: the proxy's notes
                continue
            hours, minutes, seconds = match.group(1, 2, 3)
            at_s = int(hours) * 3600 + int(minutes) * 60 + float(seconds)
            connections.setdefault(match.group(4), []).append((at_s, text))
    replayed, seen = [], set()
    for lines in connections.values():
        sent = tuple(text for _, text in lines if not text.startswith("T "))
        if sent not in seen:
            seen.add(sent)
            replayed.append([(at_s, text) for at_s, text in lines if not text.startswith("T ")])
    return replayed


class Connection:
    """One program's connection: lines sent, their replies read and put
    together on a thread of their own, each line's reply when it is whole."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=LIMIT_S)
        self.stream = self.socket.makefile("r", newline="\n")
        self.sent, self.replies = [], []
        self.replied = threading.Condition()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        index = 0
        while True:
            with self.replied:
                while index >= len(self.sent):
                    self.replied.wait()
                line = self.sent[index]
            reply = []
            while True:
                got = self.stream.readline()
                if not got:
                    break
                reply.append(got.rstrip("\n"))
                if line == "\\dump_state":
                    if got == "done\n":
                        break
                elif len(reply) == len(QUERY_FORMS.get(line.split(" ")[0], ["RPRT"])):
                    break
            with self.replied:
                self.replies.append(reply)
                self.replied.notify_all()
            if not got:
                return
            index += 1

    def send(self, line):
        with self.replied:
            self.sent.append(line)
            self.replied.notify_all()
        self.socket.sendall((line + "\n").encode())

    def wait_for_replies(self, count):
        with self.replied:
            if not self.replied.wait_for(lambda: len(self.replies) >= count, timeout=LIMIT_S):
                raise AssertionError("no reply to %r within %d s" % (self.sent[len(self.replies)], LIMIT_S))

    def close(self):
        self.stream.close()
        self.socket.close()


def replay(port, lines):
    """The lines of one connection, sent as the program sent them; returns
    each line with its reply."""
    connection = Connection(port)
    previous = None
    for at_s, line in lines:
        if previous is not None:
            gap_s = at_s - previous[0]
            gave_up_waiting = previous[1].split(" ")[0] in CHANGES and gap_s < RETRY_WITHIN_S
            if gave_up_waiting:
                time.sleep(gap_s)
            else:
                connection.wait_for_replies(len(connection.sent))
                time.sleep(min(gap_s, SHORTEST_PAUSE_S))
        connection.send(line)
        previous = (at_s, line)
    connection.wait_for_replies(len(connection.sent))
    connection.close()
    return list(zip(connection.sent, connection.replies))


class Expectation:
    """What the library expects of each reply, with what the clients have
    set so far: a frequency reads back in the radio's 10 Hz steps, a mode
    as it was named."""

    def __init__(self):
        self.frequency, self.mode = None, None

    def hold(self, line, reply):
        words = line.split(" ")
        what = "%r answered %r" % (line, reply)
        if line == "\\dump_state":
            check(reply[:3] == ["1", "2", "2"] and reply[-1] == "done" and "ptt_type=0x0" in reply, what)
            return
        if words[0] in CHANGES:
            lacking = words[0] in ("M", "X") and words[1] in MODES_THE_RADIO_LACKS
            check(reply == ["RPRT -11" if lacking else "RPRT 0"], what)
            if words[0] == "F":
                self.frequency = int(float(words[1])) // 10 * 10
            if words[0] == "M" and not lacking:
                self.mode = words[1]
            return
        forms = QUERY_FORMS[words[0]]
        check(len(reply) == len(forms) and all(re.fullmatch(f, r) for f, r in zip(forms, reply)), what)
        if line == "f" and self.frequency is not None:
            check(reply == [str(self.frequency)], what + ", set to %d" % self.frequency)
        if line == "m" and self.mode is not None:
            check(reply[0] == self.mode, what + ", set to " + self.mode)


def replayed_against_kova(work, recording, screen_keys=(), screen_text=None):
    """Every connection of RECORDING replayed against kova, with the screen
    that SCREEN_KEYS open (showing SCREEN_TEXT) left open all the while;
    returns the radio's state and the replies held to their expectations."""
    port = free_port()
    expectation = Expectation()
    with on_radio(work, environment="KOVA_RIGCTLD=%d" % port) as (kova, radio):
        if screen_keys:
            kova.keys(*screen_keys)
            kova.wait_for(screen_text)
        for lines in recorded_connections(recording):
            for line, reply in replay(port, lines):
                expectation.hold(line, reply)
        if screen_keys:
            check(screen_text in kova.pane.screen(), "the screen went:\n" + kova.pane.screen())
            kova.keys("Escape", "End", "Enter")
            kova.wait_for("- Main Menu -")
        kova.end()
    state = radio_state(read_text(radio.state_path))
    return state, expectation


def check_ends_as_set(state, expectation):
    vfo_a = state["VFO A"].split()
    check(int(vfo_a[0]) * 10 == expectation.frequency, "VFO A is %r, not %d Hz" % (vfo_a, expectation.frequency))
    if expectation.mode:
        check(vfo_a[1] == RADIO_MODE.get(expectation.mode, expectation.mode), "VFO A is in %s, not %s" % (vfo_a[1], expectation.mode))


def case_wsjtx_session_at_the_main_menu(work):
    check_ends_as_set(*replayed_against_kova(work, "wsjtx-2.6.1.log"))


def case_wsjtx_session_on_the_status_screen(work):
    """The whole session while the operator looks at the status screen:
    no change waits for the menu, none times out."""
    check_ends_as_set(*replayed_against_kova(work, "wsjtx-2.6.1.log", ("Space",), "- Status Update Screen -"))


def case_fldigi_session_with_its_retries(work):
    """fldigi's seven quick sends of each frequency are all answered, and
    cost the radio one change; its CW reversed is refused as a mode the
    radio lacks."""
    check_ends_as_set(*replayed_against_kova(work, "fldigi-4.1.23.log"))


def case_fldigi_session_in_the_memory_datafile_menu(work):
    check_ends_as_set(*replayed_against_kova(work, "fldigi-4.1.23.log", ("7",), "Choose a Memory Datafile:"))


if __name__ == "__main__":
    from e2e_support import run_cases
    run_cases(globals(), programs=("KOVA", "FT767SIM", "TNCSIM"), tools=("tmux",))
