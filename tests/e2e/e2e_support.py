"""What the end-to-end scripts share: the simulator programs on their
pseudo-terminals, the radio's state file read back, generous waits, and the
command line of a script of cases.

A script defines its cases as functions named case_NAME(work) and ends with
run_cases(globals()).  `SCRIPT --list` prints the case names, one a line,
each followed by its labels (the build registers each as a test from this
list, so a case added here runs); `SCRIPT NAME` runs one case in a fresh
temporary directory and prints "ok".

The sanitizer build runs only the few cases marked @under_sanitizers (the
label "sanitizers"): those that reach what the unit tests cannot, the
programs whole on a real terminal, real serial devices and signals.

A case runs the programs with prompt CAT timing (KOVA_CAT=prompt): the same
bytes in the same order as the protocol's prescribed waits, each wait ended
as soon as its bytes are in, so that a case spends little of its time
waiting.  A case whose point needs the prescribed waits themselves says so
with @prescribed_timing.

Every wait polls with a limit that only keeps a broken program from hanging
the suite; nothing here measures time.  A wait gives up at once when a
simulator has ended unbidden (neither stopped nor killed by its case): what
it waits for cannot come any more.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

LIMIT_S = 120
# The longest a passing wait takes is about 13 s (a whole load into the
# radio with the protocol's prescribed waits, on a machine running the
# suite's four cases per processor); most take well under a second.
WAIT_LIMIT_S = 60
POLL_S = 0.1
# The simulators running: name -> a function that tells how it ended, with
# the end of its log, or None while it runs.
running = {}
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")  # the sample datafiles


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_until(found, what, limit_s=WAIT_LIMIT_S, ended=None):
    """Polls `found()` until it gives something true, which is returned.
    Gives up after LIMIT_S, or at once when a program it stands on has
    ended (a simulator, or what `ended()` tells of: how it ended, or None
    while it runs), saying what the last look found."""
    start = time.monotonic()
    while True:
        value = found()
        if value:
            return value
        watched = list(running.items()) + ([("the program", ended)] if ended else [])
        gone = ["%s %s" % (name, how) for name, how in ((name, tell()) for name, tell in watched) if how]
        waited = "waiting for %s (%.1f s), the last look found %r" % (what, time.monotonic() - start, value)
        if gone:
            raise AssertionError("gave up %s: %s" % (waited, "; ".join(gone)))
        if time.monotonic() - start > limit_s:
            raise AssertionError("gave up " + waited)
        time.sleep(POLL_S)


def process_ended(process):
    """How PROCESS ended ("ended with status 1", "ended by signal 11"), or None while it runs."""
    status = process.poll()
    if status is None:
        return None
    return "ended by signal %d" % -status if status < 0 else "ended with status %d" % status


def read_text(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def radio_state(text):
    """The simulator's state file as {item: value}: "VFO A": "1425000 USB 0",
    "MEM 3": "14503075 FM 0", "CLARIFIER": "OFF 0 LSB 0", "OPERATING": "A",
    "SELECTED": "0", "SPLIT": "OFF", "COVERAGE": "HAM"."""
    state = {}
    for line in text.splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        key_words = 2 if words[0] in ("VFO", "MEM") else 1
        state[" ".join(words[:key_words])] = " ".join(words[key_words:])
    return state


def memories(state):
    """The ten memories of a radio's state, "freq mode tone" each."""
    return [state["MEM %d" % n] for n in range(10)]


def memory_datafile_records(name):
    """A sample memory datafile's ten records as the radio keeps them once
    loaded: frequency, mode, and VFO A's tone (none)."""
    modes = {"L": "LSB", "U": "USB", "C": "CW", "A": "AM", "F": "FM", "K": "FSK"}
    with open(os.path.join(DATA, name), newline="") as f:
        lines = f.read().splitlines()[9:19]
    return ["%d %s 0" % (int(line[0:8]), modes[line[12]]) for line in lines]


class Simulator:
    """A simulator program (ft767sim, tncsim) on a pseudo-terminal of its own,
    logging what it carries out into WORK/NAME.log, the radio keeping its
    state in WORK/NAME.state."""

    def __init__(self, work, program, name, options=(), state=True):
        self.name = name
        self.log_path = os.path.join(work, name + ".log")
        self.state_path = os.path.join(work, name + ".state") if state else None
        arguments = [program, "--log"] + list(options)
        if self.state_path:
            arguments += ["--state", self.state_path]
        # A front panel (ft767sim --panel) takes its actions on the standard input.
        panel = subprocess.PIPE if "--panel" in options else None
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(arguments, stdin=panel, stdout=subprocess.PIPE, stderr=log, text=True)
        self.path = self.process.stdout.readline().strip()
        check(self.path.startswith("/dev/"), "%s printed %r" % (name, self.path))
        self.key = "%s (pid %d)" % (name, self.process.pid)
        running[self.key] = lambda: (lambda how: how and "%s; its log ends:\n%s" % (how, self.log()[-2000:]))(
            process_ended(self.process))

    def panel(self, action):
        """One action at the radio's own front panel (ft767sim --panel), and its answer."""
        self.process.stdin.write(action + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def log(self):
        return read_text(self.log_path)

    def state(self):
        """What the radio keeps, as saved after its last change."""
        return radio_state(read_text(self.state_path))

    def stop(self):
        """Ends the simulator the orderly way; returns its saved state."""
        running.pop(self.key, None)
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=LIMIT_S)
        self.close_pipes()
        return self.state() if self.state_path else {}

    def close_pipes(self):
        for pipe in (self.process.stdin, self.process.stdout):
            if pipe:
                pipe.close()

    def kill(self):
        """The simulator stops dead, as a radio switched off."""
        running.pop(self.key, None)
        self.process.kill()
        self.process.wait(timeout=LIMIT_S)
        self.close_pipes()


def fresh_radio_state(work, program):
    """What a radio that was never touched keeps."""
    directory = tempfile.mkdtemp(dir=work)
    return Simulator(directory, program, "fresh").stop()


def prescribed_timing(case):
    """Runs CASE with the protocol's full waits (KOVA_CAT=prescribed)."""
    case.cat_timing = "prescribed"
    return case


def under_sanitizers(case):
    """Runs CASE in the sanitizer build too."""
    case.labels = getattr(case, "labels", ()) + ("sanitizers",)
    return case


def run_cases(namespace, programs=(), tools=()):
    """The command line of a script of cases; a case needs the environment
    variables PROGRAMS naming the binaries and the commands TOOLS."""
    cases = {name[len("case_"):]: f for name, f in namespace.items() if name.startswith("case_")}
    if sys.argv[1:] == ["--list"]:
        print("\n".join(" ".join((name,) + getattr(f, "labels", ())) for name, f in cases.items()))
        return
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        sys.exit("usage: %s --list | CASE" % os.path.basename(sys.argv[0]))
    for variable in programs:
        if not os.environ.get(variable):
            sys.exit("set %s to the program's path" % variable)
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit("%s is not installed" % tool)
    case = cases[sys.argv[1]]
    os.environ["KOVA_CAT"] = getattr(case, "cat_timing", "prompt")  # what the programs started inherit
    work = tempfile.mkdtemp(prefix="kova-e2e-")
    try:
        case(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
