#!/usr/bin/env python3
"""The real programs end to end: kova in an 80x25 pseudo-terminal (a tmux
pane), keys typed into it, the screen read back, the radio's state checked
through the simulator, and the terminal's settings compared before and after;
after a signal also the terminal's modes (as tmux keeps them) and the serial
device's settings and exclusive mark.

    kova_pty.py CASE      with KOVA and FT767SIM naming the binaries

Every wait polls the screen with a generous limit that only keeps a broken
program from hanging the suite; nothing here measures time.
"""
import concurrent.futures
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

KOVA = os.environ["KOVA"]
FT767SIM = os.environ["FT767SIM"]
TNCSIM = os.environ["TNCSIM"]
LIMIT_S = 30


class Pane:
    """One tmux server of our own with one pane running a shell script."""

    def __init__(self, work, script, width=80, height=25, env=None):
        self.work = work
        self.socket = os.path.join(work, "tmux.sock")
        self.env = dict(os.environ, **(env or {}))
        self.env.pop("TMUX", None)
        self.env["TERM"] = "xterm-256color"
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

    def wait_for(self, text):
        end = time.monotonic() + LIMIT_S
        while time.monotonic() < end:
            shown = self.screen()
            if text in shown:
                return shown
            time.sleep(0.1)
        raise AssertionError("never saw %r; the screen was:\n%s" % (text, self.screen()))

    def wait_for_bell(self):
        end = time.monotonic() + LIMIT_S
        while time.monotonic() < end:
            if self.tmux("display-message", "-p", "-t", "e2e", "#{window_bell_flag}").strip() == "1":
                return
            time.sleep(0.1)
        raise AssertionError("the terminal's bell never rang")

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def wait_for_file(path):
    end = time.monotonic() + LIMIT_S
    while time.monotonic() < end:
        if os.path.exists(path) and open(path).read().strip():
            return open(path).read().strip()
        time.sleep(0.1)
    raise AssertionError("the program did not end (no %s)" % path)


def kova_script(work, arguments="", environment=""):
    """Runs kova in the pane, keeping the tty's settings before and after and the exit status."""
    return ('cd "%s"; ulimit -c 0; stty -g > before; %s "%s" %s; echo $? > status; stty -g > after; sleep 600\n'
            % (work, environment, KOVA, arguments))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def case_menu_and_exit(work):
    pane = Pane(work, kova_script(work, "/1 /pst", "KOVA_COM1=sim:ft767 KOVA_COM2=none KOVA_SOUND=off"))
    try:
        pane.wait_for("- Main Menu -")
        shown = pane.wait_for("UTC")  # the clock draws within a second of the start's CAT traffic
        check("KOVA Transceiver Control Program" in shown, shown)
        check("Version 1.60  for FT-767GX" in shown, shown)
        check("PST" in shown, shown)
        check("\u2554" in shown and "\u255d" in shown, "the frame is drawn in box characters")
        check("1 HB/GC" in shown and "0 Exit" in shown, shown)
        pane.wait_for("CAT: Inactive")
        pane.wait_for("14.25000")
        pane.keys("F10")
        status = wait_for_file(os.path.join(work, "status"))
        check(status == "0", "exit status %s" % status)
        before = open(os.path.join(work, "before")).read()
        after = wait_for_file(os.path.join(work, "after"))
        check(before.strip() == after.strip(), "terminal settings changed:\n%s\n%s" % (before, after))
    finally:
        pane.close()


def on_simulator(work, steps):
    """Runs kova against ft767sim on a pty, with `steps(pane)` typing and
    checking in between; returns the radio's state the simulator saved."""
    state = os.path.join(work, "radio.state")
    trace = os.path.join(work, "trace")
    sim_log = open(os.path.join(work, "sim.log"), "w")
    sim = subprocess.Popen([FT767SIM, "--state", state, "--log"], stdout=subprocess.PIPE, stderr=sim_log, text=True)
    try:
        pty_path = sim.stdout.readline().strip()
        check(pty_path.startswith("/dev/"), "ft767sim printed %r" % pty_path)
        pane = Pane(work, kova_script(work, "", "KOVA_COM1=%s KOVA_COM2=none KOVA_SOUND=off KOVA_TRACE=%s"
                                      % (pty_path, trace)))
        try:
            pane.wait_for("- Main Menu -")
            pane.wait_for("14.25000")
            pane.wait_for("CAT: Inactive")
            steps(pane)
            pane.keys("F10")
            check(wait_for_file(os.path.join(work, "status")) == "0", "kova did not end cleanly")
        except AssertionError:
            print(open(trace).read()[-6000:])
            print(open(os.path.join(work, "sim.log")).read())
            raise
        finally:
            pane.close()
    finally:
        sim.terminate()
        sim.wait(timeout=LIMIT_S)
    return open(state).read()


def case_plus_on_simulator(work):
    def steps(pane):
        pane.keys("+")
        pane.wait_for("14.25001")
        pane.wait_for("CAT: Inactive")

    saved = on_simulator(work, steps)
    check("VFO A 1425001" in saved, "the simulator's VFO A is not 14.25001 MHz:\n" + saved)


def case_frequency_and_mode_by_typing(work):
    def steps(pane):
        pane.keys("1")
        pane.wait_for("Enter desired frequency.")
        pane.keys("145.03075", "Enter")
        pane.wait_for("Enter L, U, C, A, F, or K.")
        pane.keys("F")
        pane.wait_for("- Main Menu -")
        pane.wait_for("CAT: Inactive")
        shown = pane.wait_for("Ham/FM")
        check("Freq:145.03075" in shown and "Active: VFO A" in shown, shown)

    saved = on_simulator(work, steps)
    check("VFO A 14503075 FM" in saved, "the simulator's VFO A is not 145.03075 MHz FM:\n" + saved)


def case_tnc_terminal_on_simulators(work):
    """The radio and the TNC each a simulator program on a pty of its own."""
    trace = os.path.join(work, "trace")
    radio = subprocess.Popen([FT767SIM], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    tnc_log = open(os.path.join(work, "tnc.log"), "w")
    tnc = subprocess.Popen([TNCSIM, "--quiet", "--log"], stdout=subprocess.PIPE, stderr=tnc_log, text=True)
    try:
        radio_path = radio.stdout.readline().strip()
        tnc_path = tnc.stdout.readline().strip()
        check(radio_path.startswith("/dev/") and tnc_path.startswith("/dev/"), "%r %r" % (radio_path, tnc_path))
        pane = Pane(work, kova_script(work, "", "KOVA_COM1=%s KOVA_COM2=%s KOVA_SOUND=off KOVA_TRACE=%s"
                                      % (radio_path, tnc_path, trace)))
        try:
            pane.wait_for("- Main Menu -")
            pane.wait_for("CAT: Inactive")
            pane.keys("0")
            pane.wait_for("Terminal Node Controller Screen")
            pane.wait_for("PACKET>")  # the sign-on waited in the ring
            pane.wait_for("CAT: Inactive")
            pane.keys("F10")
            shown = pane.wait_for("Link: not connected")
            check("Channel STATUS:" in shown, shown)
            pane.keys("End")
            pane.wait_for("- Main Menu -")
            pane.keys("F10")
            check(wait_for_file(os.path.join(work, "status")) == "0", "kova did not end cleanly")
        except AssertionError:
            print(open(trace).read()[-6000:])
            print(open(os.path.join(work, "tnc.log")).read())
            raise
        finally:
            pane.close()
    finally:
        for sim in (radio, tnc):
            sim.terminate()
            sim.wait(timeout=LIMIT_S)
    check("CS" in open(os.path.join(work, "tnc.log")).read(), "the TNC did not log the command")


def case_break_restores_the_terminal(work):
    pane = Pane(work, kova_script(work, "", "KOVA_COM1=sim:ft767 KOVA_COM2=none KOVA_SOUND=off"))
    try:
        pane.wait_for("- Main Menu -")
        pane.keys("C-c")
        status = wait_for_file(os.path.join(work, "status"))
        check(status == "130", "exit status after Ctrl-C: %s" % status)
        after = wait_for_file(os.path.join(work, "after"))
        check(open(os.path.join(work, "before")).read().strip() == after, "terminal settings changed")
    finally:
        pane.close()


def pid_of_kova(marker):
    end = time.monotonic() + LIMIT_S
    while time.monotonic() < end:
        found = subprocess.run(["pgrep", "-f", marker], capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.1)
    raise AssertionError("kova is not running")


TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int): is the device marked exclusive?
NORMAL_MODES = {"alternate_on": "0", "keypad_cursor_flag": "0", "keypad_flag": "0", "cursor_flag": "1"}


def exclusive_mark(fd):
    """Root (as tests run) opens a device marked exclusive anyway: ask instead."""
    return struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, b"\0" * 4))[0]


def ends_by_signal(work, sig):
    """kova at the main menu on ft767sim's pty, ended by `sig`: the exit status
    is 128 + sig and everything it took is back, the terminal's settings and
    modes and the serial device's settings, without the exclusive mark."""
    sim = subprocess.Popen([FT767SIM, "--state", os.path.join(work, "radio.state")],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        device_path = sim.stdout.readline().strip()
        check(device_path.startswith("/dev/"), "ft767sim printed %r" % device_path)
        device = os.open(device_path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            device_before = termios.tcgetattr(device)
            marker = "/e2e%dS%dE" % (os.getpid(), sig)  # no marker a prefix of another
            pane = Pane(work, kova_script(work, "/1 " + marker, "KOVA_COM1=%s KOVA_COM2=none KOVA_SOUND=off"
                                          % device_path))
            try:
                pane.wait_for("- Main Menu -")
                pane.wait_for("CAT: Inactive")
                # What there is to give back: the checks below could fail.
                taken = termios.tcgetattr(device)
                check(taken[5] == termios.B4800 and taken[2] & termios.CSTOPB and exclusive_mark(device) == 1,
                      "kova has not set the device to 4800 8N2, exclusive")
                check(pane.modes()["alternate_on"] == "1" and pane.modes()["keypad_cursor_flag"] == "1",
                      "kova is not on the alternate screen in keypad transmit mode: %s" % pane.modes())
                os.kill(pid_of_kova(marker), sig)
                status = wait_for_file(os.path.join(work, "status"))
                check(status == str(128 + sig), "exit status after signal %d: %s" % (sig, status))
                after = wait_for_file(os.path.join(work, "after"))
                check(open(os.path.join(work, "before")).read().strip() == after, "terminal settings changed")
                check(pane.modes() == NORMAL_MODES, "terminal modes left behind: %s" % pane.modes())
                check(termios.tcgetattr(device) == device_before, "the serial device's settings were not restored")
                check(exclusive_mark(device) == 0, "the serial device is still marked exclusive")
            finally:
                pane.close()
        finally:
            os.close(device)
    finally:
        sim.terminate()
        sim.wait(timeout=LIMIT_S)


def case_sigterm_restores_the_terminal(work):
    ends_by_signal(work, signal.SIGTERM)


def case_crash_restores_the_terminal(work):
    ends_by_signal(work, signal.SIGSEGV)


def case_other_ending_signals_restore_everything(work):
    """The orderly way (SIGQUIT, SIGUSR1, SIGALRM, a real-time signal) and one
    more fault (SIGABRT) of the signals whose default ends the process; the
    runs are independent, so they go side by side."""
    def run(sig):
        run_work = os.path.join(work, str(int(sig)))
        os.mkdir(run_work)
        try:
            ends_by_signal(run_work, sig)
            return None
        except AssertionError as e:
            return "signal %d (%s): %s" % (sig, signal.strsignal(sig), e)

    sigs = (signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM, signal.SIGRTMIN + 1, signal.SIGABRT)
    with concurrent.futures.ThreadPoolExecutor(len(sigs)) as pool:
        failures = [f for f in pool.map(run, sigs) if f]
    check(not failures, "\n".join(failures))


def case_closed_window_ends_the_program(work):
    marker = "/e2e%d" % os.getpid()
    pane = Pane(work, kova_script(work, "/1 " + marker, "KOVA_COM1=sim:ft767 KOVA_COM2=none KOVA_SOUND=off"))
    pane.wait_for("- Main Menu -")
    pid = pid_of_kova(marker)
    pane.close()  # the terminal goes away: SIGHUP
    end = time.monotonic() + LIMIT_S
    while time.monotonic() < end and os.path.exists("/proc/%d" % pid):
        time.sleep(0.1)
    check(not os.path.exists("/proc/%d" % pid), "kova still runs after its terminal went away")


def case_linux_console_terminal(work):
    """Terminals without an alternate screen: kova works there, and leaves the
    screen clear behind it rather than its last picture."""
    for term, exit_key in (("linux", "F10"), ("vt100", "D")):
        run_work = os.path.join(work, term)
        os.mkdir(run_work)
        script = kova_script(run_work, "", "TERM=%s KOVA_COM1=sim:ft767 KOVA_COM2=none KOVA_SOUND=off" % term)
        pane = Pane(run_work, script)
        try:
            pane.wait_for("- Main Menu -")
            pane.keys(exit_key)
            check(wait_for_file(os.path.join(run_work, "status")) == "0", "kova did not end cleanly on " + term)
            check(open(os.path.join(run_work, "before")).read().strip() ==
                  wait_for_file(os.path.join(run_work, "after")), "terminal settings changed on " + term)
            shown = pane.screen()
            check(not shown.strip(), "TERM=%s: the screen was left behind:\n%s" % (term, shown))
        finally:
            pane.close()


def case_small_terminal_then_resize(work):
    """Keys typed while the terminal is too small do nothing behind the
    message: the "+" never reaches the radio."""
    trace = os.path.join(work, "trace")
    pane = Pane(work, kova_script(work, "", "KOVA_COM1=sim:ft767 KOVA_COM2=none KOVA_SOUND=bell KOVA_TRACE=" + trace),
                width=60, height=20)
    try:
        shown = pane.wait_for("80x25")
        check("Main Menu" not in shown, shown)
        pane.keys("+")
        pane.wait_for_bell()  # the key was refused
        pane.resize(80, 25)
        pane.wait_for("- Main Menu -")
        shown = pane.wait_for("CAT: Inactive")
        check("14.25000" in shown, shown)
        pane.keys("F10")
        check(wait_for_file(os.path.join(work, "status")) == "0", "kova did not end cleanly")
        check("COM1  out   02" not in open(trace).read(), "the + typed behind the message stepped the radio")
    finally:
        pane.close()


def case_missing_device_is_explained(work):
    pane = Pane(work, kova_script(work, "2> errors", "KOVA_COM1=/dev/kova-no-such-port KOVA_COM2=none KOVA_SOUND=off"))
    try:
        pane.wait_for("Is RS-232 Interface turned on?")
        pane.keys("Enter")
        pane.wait_for("- Main Menu -")
        pane.keys("F10")
        pane.wait_for("Is RS-232 Interface turned on?")  # CAT off at shutdown fails too
        pane.keys("Enter")
        check(wait_for_file(os.path.join(work, "status")) == "0", "kova did not end cleanly")
        errors = open(os.path.join(work, "errors")).read()
        check("/dev/kova-no-such-port" in errors and "KOVA_COM1" in errors, "stderr said: %r" % errors)
    finally:
        pane.close()


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        sys.exit(1)
    work = tempfile.mkdtemp(prefix="kova-e2e-")
    try:
        CASES[sys.argv[1]](work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
