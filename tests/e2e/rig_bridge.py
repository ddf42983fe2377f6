#!/usr/bin/env python3
"""The rig-control bridge end to end: kova in a tmux pane against ft767sim on
a pty, with KOVA_RIGCTLD set, and the rig-control library's own clients
(rigctl and rigmem with the NET rigctl model, 2, and rigctld -m 2 in
between) reading and setting the radio through it, while the main menu is on
screen and while another screen is open; and a program that speaks the
protocol itself, as a digital-mode program's start-up and operating
sequence does and as a script copying the memory channels would; and the
radio's own front panel (ft767sim --panel) reaching a client that asks.

    rig_bridge.py --list | CASE      with KOVA, FT767SIM and TNCSIM naming the binaries

Every wait polls with a generous limit; nothing here measures time.
"""
import os
import re
import socket
import subprocess
import time

from e2e_support import LIMIT_S, check, memories, prescribed_timing, radio_state, read_text, run_cases, wait_until
from kova_pty import Kova, on_radio


class Client:
    """A program that speaks the protocol itself on one connection: each
    line sent, then the reply's lines read."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=LIMIT_S)
        self.lines = self.socket.makefile("r", newline="\n")

    def ask(self, line, lines=1):
        self.socket.sendall((line + "\n").encode())
        return [self.lines.readline().rstrip("\n") for _ in range(lines)]

    def ask_until(self, line, last):
        """A long reply, up to its line LAST."""
        self.socket.sendall((line + "\n").encode())
        reply = []
        while not reply or reply[-1] != last:
            got = self.lines.readline()
            check(got, "the connection ended within %s: %r" % (line, reply))
            reply.append(got.rstrip("\n"))
        return reply

    def close(self):
        self.lines.close()
        self.socket.close()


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


def subdirectory(work, name):
    path = os.path.join(work, name)
    os.mkdir(path)
    return path


def with_bridge(work, steps, initial_state=""):
    """kova with the bridge on a free port against ft767sim; `steps(kova,
    port)` runs in between; returns the radio's state file as the simulator
    saved it."""
    port = free_port()
    with on_radio(work, initial_state=initial_state, environment="KOVA_RIGCTLD=%d" % port) as (kova, radio):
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


def case_rigctl_changes_the_radio_from_a_screen_and_waits_for_the_operators_sequence(work):
    """On a screen that waits for a key with the radio off CAT (the mode
    screen of key 5) a change is carried out at once and the screen stays;
    where the operator's own sequence holds CAT on (the mode screen after a
    new frequency) it waits for the sequence to end, and meanwhile a query
    answers what the radio was told."""
    def steps(kova, port):
        kova.keys("5")
        kova.wait_for("- Select Mode Screen -")
        answer, printed = rigctl(port, "F", "14100000")
        check(answer == [], "F on the mode screen: %s" % printed)
        shown = kova.wait_for("Freq: 14.10000", "Make selection please...")
        check("- Select Mode Screen -" in shown, "the mode screen went:\n" + shown)
        kova.keys("L")
        kova.wait_for("- Main Menu -", "Mode: Ham/LSB")

        kova.keys("1", "21.074", "Enter")
        kova.wait_for("- Select Mode Screen -", "CAT:    ")  # CAT on, the letter awaited
        setting = subprocess.Popen(["rigctl", "-m", "2", "-r", "127.0.0.1:%d" % port, "F", "7074000"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(1)
        check(setting.poll() is None, "the change did not wait for the operator's sequence")
        check(rigctl(port, "f")[0] == ["21074000"], "f while the mode screen holds CAT on")
        kova.keys("U")  # the sequence ends; the change is carried out
        setting.wait(timeout=LIMIT_S)
        printed = setting.stdout.read() + setting.stderr.read()
        setting.stdout.close()
        setting.stderr.close()
        check(printed.strip() == "", "F after the sequence: %s" % printed)
        kova.wait_for("Freq:  7.07400", "- Main Menu -")
        check(rigctl(port, "f", "m")[0] == ["7074000", "USB", "2400"], "f m after the change")

    saved = with_bridge(work, steps)
    check("VFO A 707400 USB" in saved, "the simulator's VFO A is not 7.07400 MHz USB:\n" + saved)


@prescribed_timing
def case_a_client_that_connects_while_kova_starts_is_answered(work):
    """A station program started with kova: its questions about the bridge
    are answered at once, while kova still reads the radio (4.3 s of
    prescribed waits), its question about the radio once it has."""
    port = free_port()
    with on_radio(work, ready=False, environment="KOVA_RIGCTLD=%d" % port) as (kova, radio):
        client = wait_until(lambda: connected(port), "kova's bridge to listen")
        check(client.ask("\\chk_vfo") == ["0"], "\\chk_vfo at start-up")
        check("- Main Menu -" not in kova.pane.screen(), "the start-up was over before the first answer")
        check(client.ask("f") == ["14250000"], "f at start-up")
        client.close()
        kova.wait_ready()
        kova.end()


def connected(port):
    """A client of the bridge, or nothing while it does not listen yet."""
    try:
        return Client(port)
    except OSError:
        return None


def case_the_radios_own_panel_reaches_a_client_that_asks(work):
    """A turn of the radio's own dial, with no CAT traffic, reaches a
    client that keeps asking (and the title area), within the refresh
    period of KOVA_RIGCTLD_REFRESH."""
    port = free_port()
    environment = "KOVA_RIGCTLD=%d KOVA_RIGCTLD_REFRESH=2" % port
    with on_radio(work, radio_options=["--panel"], environment=environment) as (kova, radio):
        client = Client(port)
        check(client.ask("f") == ["14250000"], "f at the start")
        check(radio.panel("dial +1000") == "panel: VFO A 14.26000 MHz USB", "the dial turned")
        wait_until(lambda: client.ask("f") == ["14260000"], "the client to hear of the dial")
        kova.wait_for("Freq: 14.26000", "- Main Menu -")
        client.close()
        kova.end()


# What the protocol documents for each reply a digital-mode program reads,
# line by line.
HZ, MODE, PASSBAND, VFO = r"\d+", r"(USB|LSB|CW|AM|FM|RTTY|PKTUSB|PKTLSB|PKTFM)", r"\d+", r"(VFOA|VFOB|MEM)"
REPLY_FORMS = {"\\chk_vfo": [r"[01]"], "v": [VFO], "m": [MODE, PASSBAND], "f": [HZ], "s": [r"[01]", VFO],
               "i": [HZ], "x": [MODE, PASSBAND], "t": [r"[01]"], "done": [r"RPRT 0"]}


def case_digital_mode_program_works_split(work):
    """A digital-mode program's start-up and operating sequence as the NET
    rigctl model sends it, replayed line by line: every reply is of the
    protocol's form, no command is refused, and the radio works split:
    receiving on VFO A, transmitting on VFO B."""
    def steps(kova, port):
        client = Client(port)
        sequence = [("\\chk_vfo", "\\chk_vfo"), ("v", "v"), ("m", "m"), ("f", "f"), ("F 14074000", "done"),
                    ("s", "s"), ("S 1 VFOB", "done"), ("I 14076000.000000", "done"), ("X USB 2400", "done"),
                    ("i", "i"), ("x", "x")]
        sequence += [(query, query) for _ in range(5) for query in ("f", "m", "s", "i", "x", "t", "v")]
        state = client.ask_until("\\dump_state", "done")
        check(state[:3] == ["1", "2", "2"] and "targetable_vfo=0x3" in state, "dump_state: %r" % state)
        for line, form in sequence:
            forms = REPLY_FORMS[form]
            reply = client.ask(line, len(forms))
            check(all(re.fullmatch(f, r) for f, r in zip(forms, reply)), "%s answered %r" % (line, reply))
        check(client.ask("f") == ["14074000"] and client.ask("i") == ["14076000"], "f, i after the sequence")
        check(client.ask("s", 2) == ["1", "VFOB"] and client.ask("x", 2) == ["USB", "2400"], "s, x after the sequence")
        client.close()
        kova.wait_for("Freq: 14.07400")

    saved = radio_state(with_bridge(work, steps))
    for item, value in (("VFO A", "1407400 USB"), ("VFO B", "1407600 USB"), ("SPLIT", "ON"), ("OPERATING", "A")):
        check(saved[item].startswith(value), "the radio's %s is %r, not %r" % (item, saved[item], value))


def case_rigctl_works_split_and_rigctld_chains(work):
    """One rigctl -m 2 session, as a program that connects and then works
    split: split on, the transmit frequency and mode set, the mode read
    back.  Then rigctld -m 2 on top of kova passes changes and queries on."""
    def steps(kova, port):
        session = subprocess.run(["rigctl", "-m", "2", "-r", "127.0.0.1:%d" % port, "-"], capture_output=True, text=True,
                                 input="S 1 VFOB\nI 14076000\nX USB 2400\nx\ns\n", timeout=LIMIT_S)
        printed = session.stdout + session.stderr
        check(session.returncode == 0 and "error" not in printed, printed)
        check(session.stdout.split() == ["S", "1", "VFOB", "I", "14076000", "X", "USB", "2400", "x", "USB", "2400",
                                         "s", "1", "VFOB"], session.stdout)
        client = Client(port)
        check(client.ask("i") == ["14076000"], "i after the session")
        client.close()

        chained = free_port()
        rigctld = subprocess.Popen(["rigctld", "-m", "2", "-r", "127.0.0.1:%d" % port, "-t", str(chained)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: rigctl(chained, "f")[0] == ["14250000"], "rigctld to pass f on")
            for command, query, answer in ((["F", "14074000"], ["f"], ["14074000"]),
                                           (["M", "LSB", "2400"], ["m"], ["LSB", "2400"])):
                done, printed = rigctl(chained, *command)
                check(done == [] and "error" not in printed, "%s through rigctld: %s" % (" ".join(command), printed))
                check(rigctl(chained, *query)[0] == answer, "%s through rigctld" % query)
        finally:
            rigctld.terminate()
            rigctld.wait(timeout=LIMIT_S)

    saved = radio_state(with_bridge(work, steps))
    for item, value in (("VFO A", "1407400 LSB"), ("VFO B", "1407600 USB"), ("SPLIT", "ON")):
        check(saved[item].startswith(value), "the radio's %s is %r, not %r" % (item, saved[item], value))


def case_memory_channels_copied_from_one_radio_to_another(work):
    """The ten memory channels read from one radio through its kova and
    written into another through its: the second radio then holds the
    first's frequencies and modes (a channel takes VFO A's tone, as a
    memory datafile load leaves it).  rigmem cannot do this through the
    bridge: the library's NET model has no channel list, and rigmem says so
    without connecting."""
    def channels_of(kova, port):
        done = subprocess.run(["rigmem", "-m", "2", "-r", "127.0.0.1:%d" % port, "save", os.path.join(work, "saved.xml")],
                              capture_output=True, text=True, timeout=LIMIT_S)
        check(done.returncode != 0 and "has no channel list" in done.stdout + done.stderr,
              "rigmem save through the bridge: %d %s%s" % (done.returncode, done.stdout, done.stderr))
        client = Client(port)
        channels.extend(client.ask("h %d" % n, 5) for n in range(10))
        client.close()

    def write_channels(kova, port):
        client = Client(port)
        for n, (_, hz, mode, _, _) in enumerate(channels):
            check(client.ask("H %d %s %s" % (n, hz, mode)) == ["RPRT 0"], "H %d %s %s" % (n, hz, mode))
        read_back = [client.ask("h %d" % n, 5)[:4] for n in range(10)]
        check(read_back == [c[:4] for c in channels], "read back %r, written %r" % (read_back, channels))
        client.close()
        kova.wait_for("Active: MEMORY")

    channels = []
    first = with_bridge(subdirectory(work, "first"), channels_of)
    second = with_bridge(subdirectory(work, "second"), write_channels,
                         initial_state="MEM 0 700000 CW 0\nMEM 9 2800000 AM 0\n")
    held, copied = memories(radio_state(first)), memories(radio_state(second))
    check([m.rsplit(" ", 1)[0] for m in copied] == [m.rsplit(" ", 1)[0] for m in held],
          "the second radio holds %r, the first %r" % (copied, held))


def case_a_client_learns_at_once_that_the_radio_does_not_answer(work):
    """A radio that answers nothing: a client's change gets RPRT -6 while
    the failure screen still waits for the operator, and so does a change
    sent while the failure screen of a key's operation shows."""
    failure = "Is RS-232 Interface turned on?"

    def leave_failure_screens(kova):
        while True:
            shown = wait_until(lambda: (lambda s: s if failure in s or "Set Operating frequency" in s else None)(
                kova.pane.screen()), "a failure screen or the main menu")
            if failure not in shown:
                return
            kova.keys("Enter")
            wait_until(lambda: failure not in kova.pane.screen(), "the failure screen to go")

    port = free_port()
    with on_radio(work, radio_options=["--silent"], ready=False, environment="KOVA_RIGCTLD=%d" % port) as (kova, radio):
        leave_failure_screens(kova)  # start-up's
        client = Client(port)
        check(client.ask("F 7074000") == ["RPRT -6"], "F to a silent radio")
        kova.wait_for(failure, "<Return> for Main Menu...")  # answered before the operator left it
        leave_failure_screens(kova)
        kova.keys("+")
        kova.wait_for(failure, "<Return> for Main Menu...")
        check(client.ask("M CW 0") == ["RPRT -6"], "M while a key's failure screen shows")
        client.close()
        leave_failure_screens(kova)
        kova.keys("F10")
        kova.wait_for(failure)  # CAT off at shutdown fails too
        kova.keys("Enter")
        kova.finish()


def case_without_the_setting_there_is_no_socket(work):
    with Kova(work, "sim:ft767") as kova:
        kova.wait_for("- Main Menu -")
        pid = kova.pid()
        links = [os.readlink("/proc/%d/fd/%s" % (pid, fd)) for fd in os.listdir("/proc/%d/fd" % pid)]
        check(not any(link.startswith("socket:") for link in links), "kova holds sockets: %r" % links)
        kova.end()


if __name__ == "__main__":
    run_cases(globals(), programs=("KOVA", "FT767SIM", "TNCSIM"), tools=("tmux", "rigctl", "rigctld", "rigmem"))
