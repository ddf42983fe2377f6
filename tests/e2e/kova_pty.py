#!/usr/bin/env python3
"""The real programs end to end: kova in an 80x25 pseudo-terminal (a tmux
pane), keys typed into it and the screen read back, against ft767sim (and
tncsim) on pseudo-terminals of their own; afterwards what the radio keeps
(the simulator's state file), kova's exit status and standard error, the
terminal's settings and modes, and the serial device's settings and
exclusive mark.

    kova_pty.py --list | CASE      with KOVA, FT767SIM and TNCSIM naming the binaries

One case per main menu key at least, then the faults: the radio gone in the
middle of a load, a noisy line, signals at random moments, the terminal
resized and closed, a second kova on the same device.
"""
import concurrent.futures
import contextlib
import fcntl
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import termios
import time

from e2e_support import (DATA, Simulator, check, fresh_radio_state, memories, memory_datafile_records,
                         prescribed_timing, read_text, run_cases, under_sanitizers, wait_until)

KOVA = os.environ.get("KOVA")
FT767SIM = os.environ.get("FT767SIM")
TNCSIM = os.environ.get("TNCSIM")

TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int): is the device marked exclusive?
NORMAL_MODES = {"alternate_on": "0", "keypad_cursor_flag": "0", "keypad_flag": "0", "cursor_flag": "1"}


class Pane:
    """One tmux server of our own with one pane running a shell script."""

    def __init__(self, work, script, width=80, height=25):
        self.socket = os.path.join(work, "tmux.sock")
        self.env = dict(os.environ, TERM="xterm-256color")
        self.env.pop("TMUX", None)
        runner = os.path.join(work, "run.sh")
        with open(runner, "w") as f:
            f.write(script)
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(width), "-y", str(height), "sh " + runner)
        self.tmux("set-option", "-t", "e2e", "remain-on-exit", "on")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args),
                              env=self.env, check=True, capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def modes(self):
        """The pane's terminal modes that a program may leave behind."""
        names = ("alternate_on", "keypad_cursor_flag", "keypad_flag", "cursor_flag")
        shown = self.tmux("display-message", "-p", "-t", "e2e", " ".join("#{%s}" % n for n in names)).split()
        return dict(zip(names, shown))

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    def wait_for_bell(self):
        wait_until(lambda: self.tmux("display-message", "-p", "-t", "e2e", "#{window_bell_flag}").strip() == "1",
                   "the terminal's bell to ring")

    def wait_for(self, *texts, ended=None):
        """Waits until the screen shows every one of TEXTS at once; returns it.
        ENDED, as wait_until's, tells when the screen can change no more."""
        def showing():
            shown = self.screen()
            return shown if all(text in shown for text in texts) else None

        try:
            return wait_until(showing, "the screen to show %r" % (texts,), ended=ended)
        except AssertionError as e:
            raise AssertionError("%s; the screen was:\n%s" % (e, self.screen()))

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


class Kova:
    """kova started from a shell script in a pane of its own, in WORK: the
    script keeps the tty's settings before and after (stty -g), kova's pid,
    its exit status, its standard error and the serial trace.  As a context,
    the pane is closed at the end, and shown first if the case failed."""

    def __init__(self, work, com1, com2="none", arguments="", environment="", width=80, height=25):
        self.work = work
        settings = "KOVA_COM1=%s KOVA_COM2=%s KOVA_SOUND=off KOVA_TRACE=%s %s" % (
            com1, com2, os.path.join(work, "trace"), environment)
        # The shell's own word on how kova ended ("Terminated") goes to the
        # pane, not into the errors.
        script = ('cd "%s"; ulimit -c 0; stty -g > before\n'
                  '%s sh -c \'echo $$ > kova.pid; exec "$0" "$@" 2> errors\' "%s" %s\n'
                  'echo $? > status; stty -g > after; sleep 600\n' % (work, settings, KOVA, arguments))
        self.pane = Pane(work, script, width, height)
        self.keys = self.pane.keys

    def wait_for(self, *texts):
        """The pane's wait, given up soon after kova has ended: a second after
        the script has written what follows it, the terminal has shown all
        kova wrote, and the screen stays as it is."""
        return self.pane.wait_for(*texts, ended=self.ended)

    def ended(self):
        """How kova ended, a second after the script was done with it; None before."""
        try:
            done_s = time.time() - os.path.getmtime(os.path.join(self.work, "after"))
        except FileNotFoundError:
            return None
        if done_s < 1.0:
            return None
        return "ended with status %s; its stderr: %r" % (self.file("status").strip(), self.file("errors")[-2000:])

    def file(self, name):
        return read_text(os.path.join(self.work, name))

    def pid(self):
        return int(wait_until(lambda: self.file("kova.pid").strip(), "kova's pid"))

    def status(self):
        return int(wait_until(lambda: self.file("status").strip(), "kova to end"))

    def wait_ready(self):
        """Start-up done: the menu drawn after the radio's CAT traffic."""
        self.wait_for("- Main Menu -", "CAT: Inactive", "UTC")

    def finish(self, status=0, errors=""):
        """kova has ended with STATUS, having said exactly ERRORS on stderr,
        and the terminal's settings are as they were."""
        ended = self.status()
        check(ended == status, "exit status %d, not %d" % (ended, status))
        after = wait_until(lambda: self.file("after"), "the settings after")
        check(self.file("before") == after, "terminal settings changed:\n%s%s" % (self.file("before"), after))
        check(self.file("errors") == errors, "stderr said %r, not %r" % (self.file("errors"), errors))

    def end(self):
        """F10 at the main menu ends kova cleanly with nothing on stderr."""
        self.keys("F10")
        self.finish()

    def close(self):
        self.pane.close()

    def __enter__(self):
        return self

    def __exit__(self, failure, *_):
        if failure:
            print(self.pane.screen())
            print("stderr:", self.file("errors"))
            print(self.file("trace")[-3000:])
        self.close()


class Line:
    """The serial device as another client of it sees it: its settings and
    its exclusive mark, taken before kova opened it.  A pseudo-terminal has
    no modem lines (TIOCMGET fails on it), so DTR and RTS cannot be read
    back here; what can be is that the settings and the mark are back."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        self.before = termios.tcgetattr(self.fd)

    def settings(self):
        return termios.tcgetattr(self.fd)

    def exclusive(self):
        """Root (as tests run) opens a device marked exclusive anyway: ask instead."""
        return struct.unpack("i", fcntl.ioctl(self.fd, TIOCGEXCL, b"\0" * 4))[0]

    def check_taken(self):
        taken = self.settings()
        check(taken[5] == termios.B4800 and taken[2] & termios.CSTOPB and self.exclusive() == 1,
              "kova has not set the device to 4800 8N2, exclusive")

    def check_given_back(self):
        check(self.settings() == self.before, "the serial device's settings were not restored")
        check(self.exclusive() == 0, "the serial device is still marked exclusive")

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class Radio(Simulator):
    """ft767sim, with the commands it has carried out read from its log and
    its line looked at from outside."""

    def __init__(self, work, options=(), initial_state=""):
        self.checked_until = None  # how much of the log check_log reads (None: all)
        if initial_state:
            with open(os.path.join(work, "radio.state"), "w") as f:
                f.write(initial_state)
        super().__init__(work, FT767SIM, "radio", options)
        self.line = Line(self.path)

    def stop(self):
        self.line.close()
        return super().stop()

    def mark(self):
        return len(self.log())

    def carried_out(self, since=0):
        """The commands carried out since MARK, by name ("CAT off")."""
        return [line.split(";")[0].split(" ", 6)[-1] for line in self.log()[since:].splitlines()]

    def check_log(self):
        """The radio said nothing but the commands it carried out (a
        complaint of ft767sim's, such as a client at the wrong speed, fails)."""
        others = [line for line in self.log()[:self.checked_until].splitlines()
                  if not re.match(r"ft767sim: (([0-9A-F]{2} ){5}\S|panel: )", line)]
        check(not others, "the radio said:\n" + "\n".join(others))

    def wait_carried_out(self, command, since, times=1):
        wait_until(lambda: self.carried_out(since).count(command) >= times,
                   "the radio to carry out %s %d times" % (command, times))


@contextlib.contextmanager
def on_radio(work, radio_options=(), initial_state="", data_files=(), tnc=False, ready=True, **kova_options):
    """kova in WORK with the radio on port 1 and the TNC (tncsim, or nothing)
    on port 2, at the main menu once start-up is done (unless not READY).
    The radio must have said nothing but its commands and, once kova has
    ended, its device must be as it was before.  On a failure the screen,
    the radio's log and the end of the serial trace are shown."""
    for name in data_files:
        shutil.copy(os.path.join(DATA, name), work)
    with contextlib.ExitStack() as stack:
        radio = Radio(work, radio_options, initial_state)
        stack.callback(radio.stop)
        tnc_sim = Simulator(work, TNCSIM, "tnc", ["--quiet"], state=False) if tnc else None
        if tnc_sim:
            stack.callback(tnc_sim.stop)
        try:
            with Kova(work, radio.path, tnc_sim.path if tnc_sim else "none", **kova_options) as kova:
                if ready:
                    kova.wait_ready()
                yield kova, radio
                radio.check_log()
                if kova.file("status") and radio.process.poll() is None:  # a radio stopped took its pty along
                    radio.line.check_given_back()
        except BaseException:
            print(radio.log()[-3000:])
            raise


def operation(kova, radio, *keys, commands=("CAT off",)):
    """Types KEYS at the main menu and waits until the radio has carried out
    COMMANDS (by default the CAT off that ends every operation)."""
    mark = radio.mark()
    kova.keys(*keys)
    for command in commands:
        radio.wait_carried_out(command, mark)


def back_at_menu(kova, *texts):
    return kova.wait_for("- Main Menu -", "CAT: Inactive", *texts)


# ---------------------------------------------------------------- a case per key

@under_sanitizers
def case_start_up_and_exit(work):
    """Start-up clears the clarifier (CAT on, clarifier clear, CAT off) and
    draws the title, the clock and the menu; lower-case d and Enter do
    nothing; D, like F10, ends the program after CAT off."""
    with on_radio(work, initial_state="CLARIFIER ON 1425000 USB 0\n", arguments="/1 /pst") as (kova, radio):
        check(radio.carried_out() == ["CAT on", "clarifier clear", "CAT off"], radio.log())
        check(radio.state()["CLARIFIER"] == "OFF 0 LSB 0", radio.state())
        shown = back_at_menu(kova, "PST")
        for text in ("KOVA Transceiver Control Program", "Version 1.60  for FT-767GX", "Freq: 14.25000",
                     "Active: VFO A", "Mode: Ham/USB", "<1>  Set Operating frequency",
                     "<Spacebar>  Display radio status screen", "1 HB/GC", "0 Exit", "\u2554", "\u255d"):
            check(text in shown, "no %r on the screen" % text)
        mark = radio.mark()
        kova.keys("d", "Enter")
        kova.keys("D")
        kova.wait_for("Outta here.")
        kova.finish()
        check(radio.carried_out(mark) == ["CAT off"], "shutdown sent: %s" % radio.carried_out(mark))


def case_universal_time_is_the_hosts(work):
    """With no zone on the command line the clock's UTC line is the host's
    universal time, here on a host half an hour off the hour; a zone named
    keeps its table's offset from the local line."""
    def clock_lines(shown):
        local = re.search(r"(\d\d):(\d\d) (AM|PM)", shown)
        universal = re.search(r"(\d\d)(\d\d):(\d\d) UTC", shown)
        check(local and universal, "no clock on the screen:\n" + shown)
        hour = int(local.group(1)) % 12 + (12 if local.group(3) == "PM" else 0)
        return hour * 60 + int(local.group(2)), [int(part) for part in universal.groups()]

    for run, (arguments, universal_ahead_minutes) in enumerate((("", None), ("/1 /pst", 8 * 60))):
        directory = os.path.join(work, str(run))
        os.mkdir(directory)
        with on_radio(directory, arguments=arguments, environment="TZ=IST-5:30") as (kova, radio):
            kova.wait_for(" UTC ")
            before = time.time()
            local_minutes, (hours, minutes, seconds) = clock_lines(kova.pane.screen())
            after = time.time()
            if universal_ahead_minutes is None:
                # The line shows a second of the host's a redraw (0.99 s) before it was read, or a
                # little more on a busy machine: any hour or half-hour off is what this is for.
                shown = hours * 3600 + minutes * 60 + seconds
                check(any(time.gmtime(t)[3] * 3600 + time.gmtime(t)[4] * 60 + time.gmtime(t)[5] == shown
                          for t in range(int(before) - 3, int(after) + 1)),
                      "UTC line %02d%02d:%02d, the host's universal time %s" % (hours, minutes, seconds, time.strftime("%H%M:%S", time.gmtime(after))))
            else:
                check((hours * 60 + minutes - local_minutes) % (24 * 60) == universal_ahead_minutes,
                      "UTC line %02d%02d with the local line at minute %d" % (hours, minutes, local_minutes))
            kova.end()


def case_plus_and_minus_on_simulator(work):
    with on_radio(work) as (kova, radio):
        for key, shown in (("+", "14.25001"), ("+", "14.25002"), ("-", "14.25001")):
            operation(kova, radio, key)
            back_at_menu(kova, "Freq: " + shown)
        check(radio.state()["VFO A"] == "1425001 USB 0", radio.state())
        kova.end()


def case_frequency_and_mode_by_typing(work):
    with on_radio(work) as (kova, radio):
        kova.keys("1")
        kova.wait_for("Enter desired frequency.")
        kova.keys("145.03075", "Enter")
        kova.wait_for("Enter L, U, C, A, F, or K.")
        operation(kova, radio, "F")
        back_at_menu(kova, "Freq:145.03075", "Active: VFO A", "Ham/FM")
        check(radio.state()["VFO A"] == "14503075 FM 0", radio.state())
        kova.end()


def case_operating_mode_and_band_mode(work):
    """Key 5 sets the mode, F1 ham bands or general coverage."""
    with on_radio(work) as (kova, radio):
        kova.keys("5")
        kova.wait_for("- Select Mode Screen -", "Enter L, U, C, A, F, or K.")
        operation(kova, radio, "k")
        back_at_menu(kova, "Mode: Ham/FSK")
        kova.keys("F1")
        kova.wait_for("- Ham/General Coverage Screen -", "Enter H or G.")
        operation(kova, radio, "G")
        back_at_menu(kova, "Mode: Gen/FSK")
        state = radio.state()
        check(state["VFO A"] == "1425000 FSK 0" and state["COVERAGE"] == "GENERAL", state)
        kova.end()


def case_vfo_and_memory_selection(work):
    """Key 3 picks VFO B, key 4 memory 8 from the table of all ten, key 3 VFO A again."""
    with on_radio(work) as (kova, radio):
        kova.keys("3")
        kova.wait_for("- Select VFO/Memory Screen -", "Enter A, B, or M.")
        operation(kova, radio, "b")
        back_at_menu(kova, "Active: VFO B", "Freq:  7.05000", "Mode: Ham/LSB")
        check(radio.state()["OPERATING"] == "B", radio.state())

        kova.keys("4")
        shown = kova.wait_for("- Select Memory Screen -", "Enter desired memory.")
        row = [line for line in shown.splitlines() if "Memory 08" in line]
        check(row and all(t in row[0] for t in ("146.94000 MHz.", "FM", "100.0")), shown)
        operation(kova, radio, "8")
        back_at_menu(kova, "Active: MEMORY", "Freq:146.94000", "Ham/FM")
        state = radio.state()
        check(state["OPERATING"] == "MEM" and state["SELECTED"] == "8", state)

        kova.keys("3")
        kova.wait_for("Enter A, B, or M.")
        operation(kova, radio, "A")
        back_at_menu(kova, "Active: VFO A", "Freq: 14.25000")
        check(radio.state()["OPERATING"] == "A", radio.state())
        kova.end()


def case_ctcss_tones(work):
    """Key 6: tone 07 (100.0 Hz) and the high-Q tone 36 (74.7 Hz) reach VFO A."""
    with on_radio(work) as (kova, radio):
        for number, shown, code in (("07", "100.0 Hz.", "56"), ("36", "74.7 Hi-Q", "27")):
            kova.keys("6")
            kova.wait_for("- CTCSS Tones Screen -", "Enter CTCSS Tone number from table:")
            operation(kova, radio, number, "Enter")
            row = kova.wait_for("CTCSS Tone has been set in radio:").splitlines()[7]
            check(shown in row, "the tone set reads %r" % row)
            back_at_menu(kova)
            check(radio.state()["VFO A"] == "1425000 USB " + code, radio.state())
        kova.end()


def case_steps_and_scan(work):
    """Key 2: a step of 12.5 kHz up and down, then a scan up stopped by the
    Spacebar; the radio's VFO A and the header agree on where it ended."""
    with on_radio(work) as (kova, radio):
        kova.keys("2")
        kova.wait_for("- Programmable Tuning Steps Screen -", "Enter desired Step Size.")
        operation(kova, radio, "12.5", "Enter")
        kova.wait_for("Programmed step UP", "Quit to Main Menu")
        operation(kova, radio, "Up")
        kova.wait_for("Freq: 14.26250")
        operation(kova, radio, "Down")
        kova.wait_for("Freq: 14.25000")
        mark = radio.mark()
        kova.keys("Right")
        radio.wait_carried_out("programmed step up", mark, times=2)
        kova.keys("Space", "End")  # End waits until the scan has stopped
        steps_shown = back_at_menu(kova)
        steps = radio.carried_out(mark).count("programmed step up")
        freq_10hz = 1425000 + 1250 * steps
        shown = "%d.%05d" % (freq_10hz // 100000, freq_10hz % 100000)
        check("Freq: " + shown in steps_shown, "%d steps; the screen was:\n%s" % (steps, steps_shown))
        check(radio.state()["VFO A"] == "%d USB 0" % freq_10hz, "%s after %d steps" % (radio.state(), steps))
        kova.end()


def case_repeater_split(work):
    """Key 9 with memory 8, a repeater output at 146.94 MHz: VFO A receives
    there, VFO B transmits 600 kHz below, split on."""
    with on_radio(work) as (kova, radio):
        kova.keys("9")
        kova.wait_for("- Select Memory Screen -", "Enter desired memory.")
        operation(kova, radio, "8", commands=("check",))
        shown = kova.wait_for("- Repeater Offset Display Screen -", "<Return> for Main Menu...")
        check("Radio Receives on:" in shown and "146.94000 mHz." in shown, shown)
        check("Radio Transmits on:" in shown and "146.34000 mHz." in shown, shown)
        operation(kova, radio, "Enter")
        back_at_menu(kova, "Active: VFO A \u2195", "Freq:146.94000")
        state = radio.state()
        check(state["VFO A"] == "14694000 FM 56" and state["VFO B"] == "14634000 FM 56", state)
        check(state["SPLIT"] == "ON" and state["OPERATING"] == "A", state)
        kova.end()


def case_memory_datafile_load(work):
    """Key 7: a file that is not there changes nothing and is named on
    leaving; the 2 m repeater file fills all ten memories and leaves the
    radio in memory operation."""
    with on_radio(work, data_files=["Y7672MR.MEM"]) as (kova, radio):
        mark = radio.mark()
        kova.keys("7")
        kova.wait_for("- Load Memories from Database File -", "B.  2 meter FM band repeaters.")
        kova.keys("a")
        kova.wait_for("Cannot find FT-767 memory channel data file.", "Memory channels will NOT be loaded.")
        kova.keys("Enter")
        back_at_menu(kova)
        check(radio.carried_out(mark) == [], "a missing file sent %s" % radio.carried_out(mark))

        kova.keys("7")
        kova.wait_for("B.  2 meter FM band repeaters.")
        kova.keys("B")
        kova.wait_for("Using Datafile Y7672MR.MEM")
        radio.wait_carried_out("CAT off", mark)
        shown = kova.wait_for("Current contents of all memories.", "<Return> for Main Menu...")
        check("146.940 MHz." in shown and "2m repeater 146.94 -600, input 146.34" in shown, shown)
        state = radio.state()
        check(memories(state) == memory_datafile_records("Y7672MR.MEM"), "the radio keeps %s" % state)
        check(state["OPERATING"] == "MEM", state)
        kova.keys("Enter")
        back_at_menu(kova, "Active: MEMORY")
        kova.keys("F10")
        kova.finish(errors="kova: cannot read Y76710M.MEM: there is no such file in %s.\n" % os.path.realpath(work))


def case_vfo_database_send(work):
    """Key 8: the bar moved to the third record of the 2 m repeater database,
    Enter sends it to VFO A with its repeater input in VFO B and split on."""
    with on_radio(work, data_files=["Y7672MR.DAT"]) as (kova, radio):
        kova.keys("8")
        kova.wait_for("- Load VFO<A> from Database File -", "A. 2 Meter FM voice repeaters.")
        kova.keys("A")
        kova.wait_for("Using Datafile Y7672MR.DAT", "2m repeater 146.610 -600 kHz")
        kova.keys("Down", "Down")
        operation(kova, radio, "Enter")
        kova.wait_for("\u2195 = Offset operation", "Freq:146.67000")
        state = radio.state()
        check(state["VFO A"] == "14667000 FM 0" and state["VFO B"] == "14607000 FM 0", state)
        check(state["SPLIT"] == "ON", state)
        kova.keys("End")
        back_at_menu(kova, "Active: VFO A \u2195")
        kova.end()


def case_status_screen(work):
    """The Spacebar shows the whole status block as the radio holds it."""
    with on_radio(work, initial_state="VFO B 2106000 CW 0\nMEM 3 14503075 FM 56\nSELECTED 3\n") as (kova, radio):
        operation(kova, radio, "Space")
        shown = kova.wait_for("- Status Update Screen -", "<Return> for Main Menu...")
        lines = shown.splitlines()
        for row, texts in ((8, ("VFO A", "14.25000 MHz.", "USB")), (10, ("VFO B", "21.06000 MHz.", "CW")),
                           (17, ("Memory 03", "145.03075 MHz.", "FM", "100.0")), (12, ("03",)),
                           (19, ("Split:", "Inactive")), (20, ("VFO:", "< A >")), (23, ("Cat System:", "Inactive"))):
            check(all(t in lines[row - 1] for t in texts), "row %d reads %r" % (row, lines[row - 1]))
        kova.keys("Enter")
        back_at_menu(kova)
        kova.end()
    untouched = fresh_radio_state(work, FT767SIM)
    untouched.update({"VFO B": "2106000 CW 0", "MEM 3": "14503075 FM 56", "SELECTED": "3"})
    check(radio.state() == untouched, radio.state())


@under_sanitizers
def case_tnc_terminal_on_simulators(work):
    """Key 0 on the radio and the TNC each a simulator program on a pty: the
    terminal reads the radio's status once as it opens, F10 asks the TNC
    for its channel status."""
    with on_radio(work, tnc=True) as (kova, radio):
        mark = radio.mark()
        kova.keys("0")
        kova.wait_for("Terminal Node Controller Screen", "PACKET>")  # the sign-on waited in the ring
        radio.wait_carried_out("CAT off", mark)
        kova.wait_for("CAT: Inactive", "Freq: 14.25000")
        check(radio.carried_out(mark) == ["CAT on", "check", "CAT off"], radio.carried_out(mark))
        kova.keys("F10")
        shown = kova.wait_for("Link: not connected")
        check("Channel STATUS:" in shown, shown)
        kova.keys("End")
        back_at_menu(kova)
        kova.end()
        check("CS" in read_text(os.path.join(work, "tnc.log")), "the TNC did not log the command")


def case_ctrl_c_is_the_tncs_key_in_its_terminal(work):
    """In the TNC terminal Ctrl-C goes to the TNC, which leaves converse
    mode for command mode and says so with its prompt, and the terminal
    stays open; at the main menu Ctrl-C ends kova, everything put back."""
    tnc = Simulator(work, TNCSIM, "tnc", ["--quiet"], state=False)
    try:
        with Kova(work, "sim:ft767", tnc.path) as kova:
            kova.wait_ready()
            kova.keys("0")
            kova.wait_for("Terminal Node Controller Screen", "PACKET>")
            kova.keys("PageUp")
            wait_until(lambda: "CONV" in read_text(os.path.join(work, "tnc.log")), "the TNC to go into converse mode")
            prompts = kova.pane.screen().count("PACKET>")
            kova.keys("Enter")  # in converse mode: no prompt
            kova.keys("C-c")
            shown = wait_until(lambda: kova.pane.screen() if kova.pane.screen().count("PACKET>") > prompts else None,
                               "the TNC's prompt after Ctrl-C")
            check("Terminal Node Controller Screen" in shown, shown)
            check("\u2665" in shown, "no echo of Ctrl-C in the transmit window:\n" + shown)
            kova.keys("End")
            back_at_menu(kova)
            kova.keys("C-c")
            kova.finish(status=130)
            check(kova.pane.modes() == NORMAL_MODES, kova.pane.modes())
    finally:
        tnc.stop()


def case_function_keys(work):
    """F2 to F9, each checked in the radio and in the header."""
    steps = (
        ("F6", "CLARIFIER", "ON 1425000 USB 0", "Ham/USB \u2194"),
        ("F2", "CLARIFIER", "OFF 0 LSB 0", "Ham/USB  "),
        ("F4", "VFO A", "1806800 USB 0", "Freq: 18.06800"),
        ("F3", "VFO A", "1400000 USB 0", "Freq: 14.00000"),
        ("F5", "SPLIT", "ON", "Active: VFO A \u2195"),
        ("F8", "MEM 0", "1400000 USB 0", "Active: MEMORY"),
        ("F7", "OPERATING", "A", "Active: VFO A"),
        ("+", "VFO A", "1400001 USB 0", "Freq: 14.00001"),
        ("F9", "MEM 0", "1400001 USB 0", "Freq: 14.00000"),
    )
    with on_radio(work) as (kova, radio):
        for key, item, held, shown in steps:
            operation(kova, radio, key)
            back_at_menu(kova, shown)
            check(radio.state()[item] == held, "after %s: %s" % (key, radio.state()))
        kova.end()


# ---------------------------------------------------------------- faults

@prescribed_timing
def case_simulator_stopped_during_a_load(work):
    """The radio stops dead while key 7 loads its memories: kova shows that
    it does not answer, comes back to the menu and ends cleanly, saying on
    stderr that the radio may be left under CAT and that the device went
    away; the memories stored before are kept,
    the others are as they were.  (What kova shows of the radio afterwards
    is the reply cut short, its missing bytes read as 0.)  The prescribed
    waits leave the case seconds to stop the radio before the next memory."""
    with on_radio(work, data_files=["Y7672MR.MEM"]) as (kova, radio):
        mark = radio.mark()
        kova.keys("7")
        kova.wait_for("B.  2 meter FM band repeaters.")
        kova.keys("B")
        radio.wait_carried_out("VFO to memory", mark, times=3)
        radio.kill()
        kova.wait_for("Is RS-232 Interface turned on?", "<Return> for Main Menu...")
        kova.keys("Enter")
        kova.wait_for("- Main Menu -", "0 Exit")
        kova.keys("F10")
        kova.wait_for("Is RS-232 Interface turned on?")  # CAT off at shutdown finds no radio either
        kova.keys("Enter")
        kova.finish(errors="kova: the radio did not take the last CAT off: it may still be under CAT control, "
                           "its panel locked; start kova again, or switch the radio off and on.\n"
                           "kova: COM1: %s went away while in use (Input/output error); "
                           "the port was silent from then on.\n" % radio.path)
    # The state file, read as by the radio switched on again.
    again = Radio(work)
    held = memories(again.stop())
    check(again.log() == "", again.log())
    check(held == memory_datafile_records("Y7672MR.MEM")[:3] + memories(fresh_radio_state(work, FT767SIM))[3:],
          "the radio keeps %s" % held)


def case_radio_unplugged_and_plugged_back(work):
    """The radio's device goes away with its name (as a /dev/serial/by-id
    link does when the adapter is pulled): "+" shows that the radio does
    not answer, and nothing hangs; the device comes back under the same
    name: "+" works again, taken as at the start, and the trace tells of
    the opening again."""
    link = os.path.join(work, "ft767")
    radio = Radio(work, ["--link", link])
    try:
        with Kova(work, link) as kova:
            kova.wait_ready()
            operation(kova, radio, "+")
            back_at_menu(kova, "Freq: 14.25001")
            radio.stop()  # its link goes with it
            wait_until(lambda: "went away" in kova.file("trace"), "kova to hear that the device went away")
            kova.keys("+")
            kova.wait_for("Is RS-232 Interface turned on?", "<Return> for Main Menu...")
            kova.keys("Enter")
            kova.wait_for("- Main Menu -", "Freq: 14.25001")

            radio = Radio(work, ["--link", link])  # the same radio: its state file
            operation(kova, radio, "+")
            back_at_menu(kova, "Freq: 14.25002")
            radio.line.check_taken()
            check(radio.state()["VFO A"] == "1425002 USB 0", radio.state())
            check(kova.file("trace").count("---  opened %s again" % link) == 1, kova.file("trace")[-2000:])
            kova.end()
        radio.check_log()
        radio.line.check_given_back()
    finally:
        radio.stop()


def case_tnc_plugged_back_before_its_terminal_opens(work):
    """The TNC's device goes away and comes back under the same name while
    the main menu is up: key 0 takes it up again as the terminal opens, so
    its sign-on shows before anything is typed."""
    link = os.path.join(work, "tnc")
    tnc = Simulator(work, TNCSIM, "tnc", ["--quiet", "--link", link], state=False)
    try:
        with Kova(work, "sim:ft767", link) as kova:
            kova.wait_ready()
            wait_until(lambda: "opened %s" % link in kova.file("trace"), "kova to open the TNC's port")
            tnc.stop()
            wait_until(lambda: "went away" in kova.file("trace"), "kova to hear that the TNC went away")
            tnc = Simulator(work, TNCSIM, "tnc", ["--quiet", "--link", link], state=False)
            kova.keys("0")
            kova.wait_for("Terminal Node Controller Screen", "PACKET>")
            check("---  opened %s again" % link in kova.file("trace"), kova.file("trace")[-2000:])
            kova.keys("End")
            back_at_menu(kova)
            kova.end()
    finally:
        tnc.stop()


def case_noise_on_the_line(work):
    """Stray bytes ahead of the radio's echoes and answers, and echoes with
    a wrong byte, with the prescribed and with the prompt CAT timing: kova
    tries again, the radio ends up with what was typed, and kova ends
    cleanly.  The lines run side by side."""
    def run(line):
        fault, timing = line
        directory = subdirectory(work, fault[0].strip("-") + "-" + timing)
        with on_radio(directory, radio_options=fault, environment="KOVA_CAT=" + timing) as (kova, radio):
            kova.keys("1")
            kova.wait_for("Enter desired frequency.")
            kova.keys("145.03075", "Enter")
            kova.wait_for("Enter L, U, C, A, F, or K.")
            operation(kova, radio, "F")
            back_at_menu(kova)
            operation(kova, radio, "+")
            back_at_menu(kova, "Freq:145.03076")
            check(radio.state()["VFO A"] == "14503076 FM 0", "%s: %s" % (line, radio.state()))
            kova.end()

    side_by_side(run, [(fault, timing) for fault in (["--noise", "3"], ["--wrong-echo-once"]) for timing in ("prescribed", "prompt")])


def subdirectory(work, name):
    path = os.path.join(work, name)
    os.mkdir(path)
    return path


def side_by_side(run, arguments):
    """RUN(argument) for each of ARGUMENTS at the same time; fails with every failure."""
    def attempt(argument):
        try:
            run(argument)
            return None
        except AssertionError as e:
            return "%s: %s" % (argument, e)

    with concurrent.futures.ThreadPoolExecutor(len(arguments)) as pool:
        failures = [f for f in pool.map(attempt, arguments) if f]
    check(not failures, "\n".join(failures))


def ends_by_signal(work, sig, moment):
    """kova on ft767sim's pty, ended by SIG at MOMENT(kova, radio): the exit
    status is 128 + SIG, nothing is said on stderr, and everything it took
    is back: the terminal's settings and modes, the serial device's
    settings, without the exclusive mark."""
    with on_radio(work, ready=False) as (kova, radio):
        moment(kova, radio)
        # What there is to give back: the checks below could fail.
        radio.line.check_taken()
        modes = kova.pane.modes()
        check(modes["alternate_on"] == "1" and modes["keypad_cursor_flag"] == "1",
              "kova is not on the alternate screen in keypad transmit mode: %s" % modes)
        # Bytes kova sent just before the signal can still wait in the pty
        # when it has put the device's own settings back; the simulator then
        # reads them under those and complains about the line.
        radio.checked_until = radio.mark()
        os.kill(kova.pid(), sig)
        kova.finish(status=128 + sig)
        check(kova.pane.modes() == NORMAL_MODES, "terminal modes left behind: %s" % kova.pane.modes())


def at_the_menu(kova, radio):
    kova.wait_ready()


def case_sigterm_restores_the_terminal(work):
    ends_by_signal(work, signal.SIGTERM, at_the_menu)


@under_sanitizers
def case_crash_restores_the_terminal(work):
    ends_by_signal(work, signal.SIGSEGV, at_the_menu)


@under_sanitizers
def case_other_ending_signals_restore_everything(work):
    """The orderly way (SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, a real-time
    signal) and one more fault (SIGABRT) of the signals whose default ends
    the process, side by side."""
    sigs = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM, signal.SIGRTMIN + 1,
            signal.SIGABRT)
    side_by_side(lambda sig: ends_by_signal(subdirectory(work, str(int(sig))), sig, at_the_menu), sigs)


STORM_RUNS = 24
STORM_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
                 signal.SIGBUS, signal.SIGFPE)


@prescribed_timing
def case_signal_storm(work):
    """Many runs side by side, each ended by a signal drawn from the ending
    and the fatal ones at a moment drawn within CAT traffic: during the
    start-up's, or during a key's (the status screen, a 10 Hz step).  The
    draw is printed; KOVA_E2E_SEED=N draws it again.  The prescribed waits
    spread that traffic over the seconds the moments are drawn from."""
    seed = int(os.environ.get("KOVA_E2E_SEED", time.time_ns() % 1_000_000))
    print("signal storm: KOVA_E2E_SEED=%d" % seed)
    draw = random.Random(seed)
    plans = [(n, draw.choice(STORM_SIGNALS), draw.choice(("start-up", "Space", "+")), draw.uniform(0.0, 3.0))
             for n in range(STORM_RUNS)]

    def run(plan):
        n, sig, traffic, delay_s = plan

        def moment(kova, radio):
            mark = 0  # the start-up's CAT on may come before this thread gets here
            if traffic != "start-up":
                kova.wait_ready()
                mark = radio.mark()
                kova.keys(traffic)
            radio.wait_carried_out("CAT on", mark)
            time.sleep(delay_s)

        try:
            ends_by_signal(subdirectory(work, str(n)), sig, moment)
        except AssertionError as e:
            raise AssertionError("%s %.2f s into %s: %s" % (signal.Signals(sig).name, delay_s, traffic, e))

    side_by_side(run, plans)


def case_break_restores_the_terminal(work):
    with Kova(work, "sim:ft767") as kova:
        kova.wait_for("- Main Menu -")
        kova.keys("C-c")
        kova.finish(status=130)


def case_break_during_a_scan_leaves_the_radio_off_cat(work):
    """Ctrl-C in the middle of a scan through the VFO database (one CAT on
    for the whole scan): the radio is switched off CAT before kova ends
    with status 130, and carries out nothing after that, also when the
    break cut a block off and left the radio out of step."""
    with on_radio(work, data_files=["Y7672MR.DAT"]) as (kova, radio):
        kova.keys("8")
        kova.wait_for("A. 2 Meter FM voice repeaters.")
        kova.keys("A")
        kova.wait_for("Using Datafile Y7672MR.DAT")
        mark = radio.mark()
        kova.keys("Right")
        radio.wait_carried_out("set frequency", mark, times=3)
        kova.keys("C-c")
        kova.finish(status=130)
        done = radio.carried_out(mark)
        check(done[0] == "CAT on" and done.count("CAT on") == 1 and done[-1] == "CAT off"
              and done.count("CAT off") == 1, "the radio carried out %s" % done)


def case_what_cannot_be_read_or_written_is_named_on_leaving(work):
    """A trace FIFO that nothing reads holds nothing up, and a directory
    named like a VFO database shows the missing-file message: kova runs on,
    and on leaving names both, with the reason."""
    fifo = os.path.join(work, "trace.fifo")
    os.mkfifo(fifo)
    os.mkdir(os.path.join(work, "Y7672MR.DAT"))
    with Kova(work, "sim:ft767", environment="KOVA_TRACE=" + fifo) as kova:
        kova.wait_ready()
        kova.keys("8")
        kova.wait_for("A. 2 Meter FM voice repeaters.")
        kova.keys("a")
        kova.wait_for("Cannot find FT-767 VFO database file.")
        kova.keys("Enter")
        kova.wait_for("- Main Menu -")
        kova.keys("F10")
        kova.finish(errors="kova: KOVA_TRACE: cannot write %s: it is a FIFO that nothing reads; nothing was traced.\n"
                           "kova: cannot read Y7672MR.DAT: it is a directory.\n" % fifo)


@under_sanitizers
def case_resized_while_running(work):
    """Larger, then too small (a message instead of the screen, and keys
    refused so that nothing acts behind it), then 80x25 again: the screen
    comes back whole and keys act again."""
    with on_radio(work) as (kova, radio):
        kova.pane.resize(100, 30)
        operation(kova, radio, "+")
        shown = back_at_menu(kova, "Freq: 14.25001")
        check(shown.splitlines()[23].startswith("\u255a") and shown.splitlines()[23].rstrip().endswith("\u255d"),
              shown)
        kova.pane.resize(60, 20)
        shown = kova.wait_for("80x25")
        check("Main Menu" not in shown, shown)
        mark = radio.mark()
        kova.keys("+")
        kova.pane.resize(80, 25)
        shown = back_at_menu(kova, "Freq: 14.25001", "1 HB/GC")
        check("80x25" not in shown, shown)
        operation(kova, radio, "+")
        back_at_menu(kova, "Freq: 14.25002")
        check(radio.carried_out(mark).count("up 10 Hz") == 1, "the + typed behind the message reached the radio")
        check(radio.state()["VFO A"] == "1425002 USB 0", radio.state())
        kova.end()


def case_small_terminal_then_resize(work):
    """Keys typed while the terminal is too small do nothing behind the
    message: the "+" is refused with the bell and never reaches the radio."""
    with Kova(work, "sim:ft767", environment="KOVA_SOUND=bell", width=60, height=20) as kova:
        shown = kova.wait_for("80x25")
        check("Main Menu" not in shown, shown)
        kova.keys("+")
        kova.pane.wait_for_bell()
        kova.pane.resize(80, 25)
        shown = kova.wait_for("- Main Menu -", "CAT: Inactive")
        check("14.25000" in shown, shown)
        kova.end()
        check("COM1  out   02" not in kova.file("trace"), "the + typed behind the message stepped the radio")


def quiet(radio, seconds):
    """Waits until the radio has carried out nothing for SECONDS; gives
    the mark then."""
    def settled():
        mark = radio.mark()
        time.sleep(seconds)
        return radio.mark() == mark and mark
    return wait_until(settled, "the radio to fall quiet")


def case_scan_stops_while_the_terminal_is_too_small(work):
    """A scan of the step screen, then the window made too small: the scan
    stops within a step, as a key stops it, and nothing more goes to the
    radio behind the message; made large again, the step screen is there as
    it stands, and its keys act."""
    with on_radio(work) as (kova, radio):
        kova.keys("2")
        kova.wait_for("Enter desired Step Size.")
        operation(kova, radio, "12.5", "Enter")
        kova.wait_for("Programmed step UP", "Quit to Main Menu")
        mark = radio.mark()
        kova.keys("Right")
        radio.wait_carried_out("programmed step up", mark, times=2)
        shrunk = radio.mark()
        kova.pane.resize(60, 20)
        kova.wait_for("80x25")
        stopped = quiet(radio, 5)
        after_shrink = radio.carried_out(shrunk)
        check(after_shrink.count("programmed step up") <= 1 and after_shrink[-1:] == ["CAT off"],
              "after the shrink the radio carried out %s" % after_shrink)
        time.sleep(5)
        check(radio.mark() == stopped, "the scan went on behind the message: %s" % radio.carried_out(stopped))
        kova.pane.resize(80, 25)
        steps = radio.carried_out(mark).count("programmed step up")
        freq_10hz = 1425000 + 1250 * steps
        shown = kova.wait_for("Programmed step UP", "Freq: %d.%05d" % (freq_10hz // 100000, freq_10hz % 100000))
        check("80x25" not in shown, shown)
        check(radio.state()["VFO A"] == "%d USB 0" % freq_10hz, radio.state())
        operation(kova, radio, "Up")
        freq_10hz += 1250
        kova.wait_for("Freq: %d.%05d" % (freq_10hz // 100000, freq_10hz % 100000))
        kova.keys("End")
        back_at_menu(kova)
        kova.end()


@under_sanitizers
@prescribed_timing
def case_closed_window_ends_the_program(work):
    """The window closed in the middle of CAT traffic: kova switches the
    radio off CAT, ends and gives the serial device back.  The prescribed
    waits keep the traffic going well after the CAT on that the case waits
    for."""
    with on_radio(work) as (kova, radio):
        pid = kova.pid()
        mark = radio.mark()
        kova.keys("Space")
        radio.wait_carried_out("CAT on", mark)
        kova.close()  # the terminal goes away: SIGHUP, and its input ends
        wait_until(lambda: not os.path.exists("/proc/%d" % pid), "kova to end after its terminal went away")
        radio.line.check_given_back()
        check(kova.file("errors") == "", "stderr said %r" % kova.file("errors"))
        done = radio.carried_out(mark)
        check(done[-1] == "CAT off" and done.count("CAT on") == done.count("CAT off"), "the radio carried out %s" % done)


def case_second_kova_on_the_same_device(work):
    """A second kova on the radio's device is refused it, runs as with
    nothing attached and says who holds the device; the first works on."""
    with on_radio(work) as (first, radio):
        with Kova(subdirectory(work, "second"), radio.path) as second:
            second.wait_for("Is RS-232 Interface turned on?")
            second.keys("Enter")
            second.wait_for("- Main Menu -")
            operation(first, radio, "+")
            back_at_menu(first, "Freq: 14.25001")
            second.keys("F10")
            second.wait_for("Is RS-232 Interface turned on?")
            second.keys("Enter")
            second.finish(errors="kova: COM1: cannot open %s: the device is in use by kova (pid %d). "
                                 "Close that program, or set KOVA_COM1 to another device.\n" % (radio.path, first.pid()))
        radio.line.check_taken()
        operation(first, radio, "+")
        back_at_menu(first, "Freq: 14.25002")
        check(radio.state()["VFO A"] == "1425002 USB 0", radio.state())
        first.end()


def case_linux_console_terminal(work):
    """Terminals without an alternate screen: kova works there, and leaves the
    screen clear behind it rather than its last picture."""
    for term, exit_key in (("linux", "F10"), ("vt100", "D")):
        with Kova(subdirectory(work, term), "sim:ft767", environment="TERM=" + term) as kova:
            kova.wait_for("- Main Menu -")
            kova.keys(exit_key)
            kova.finish()
            shown = kova.pane.screen()
            check(not shown.strip(), "TERM=%s: the screen was left behind:\n%s" % (term, shown))


def case_keys_under_a_term_that_does_not_match(work):
    """TERM=vt100 inside tmux, which sends the keys as xterm does: Ctrl-Up,
    which no key map knows, rings the bell and does nothing (its "1" opened
    the frequency screen once); F10, which vt100's entry does not know,
    still ends the program."""
    with Kova(work, "sim:ft767", environment="KOVA_SOUND=bell TERM=vt100") as kova:
        kova.wait_for("- Main Menu -", "CAT: Inactive")
        kova.keys("C-Up")
        kova.pane.wait_for_bell()
        kova.keys("F3")  # known to vt100 too: band down, once the menu has taken the keys before it
        shown = kova.wait_for("- Main Menu -", "Freq: 10.10000")
        check("Enter desired frequency." not in shown, shown)
        kova.keys("F10")
        kova.wait_for("Outta here.")
        kova.finish()


def case_missing_device_is_explained(work):
    with Kova(work, "/dev/kova-no-such-port") as kova:
        kova.wait_for("Is RS-232 Interface turned on?")
        kova.keys("Enter")
        kova.wait_for("- Main Menu -")
        kova.keys("F10")
        kova.wait_for("Is RS-232 Interface turned on?")  # CAT off at shutdown fails too
        kova.keys("Enter")
        kova.finish(errors="kova: COM1: cannot open /dev/kova-no-such-port: no such device. Set KOVA_COM1 to your "
                           "radio's serial device (for example /dev/ttyUSB0 or /dev/serial/by-id/...), or to "
                           "sim:ft767 for the simulated radio.\n")


if __name__ == "__main__":
    run_cases(globals(), programs=("KOVA", "FT767SIM", "TNCSIM"), tools=("tmux",))
