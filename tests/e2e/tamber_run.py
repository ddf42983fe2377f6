#!/usr/bin/env python3
"""tamber end to end, run from a script the way a user's script runs it: in a
directory holding a datafile, the radio port on ft767sim's pseudo-terminal,
then its exit status, its standard output and error, the serial trace and
the simulator's state file (what the radio's memories hold afterwards).

    tamber_run.py CASE      with TAMBER and FT767SIM naming the binaries

Each wait has a generous limit that only keeps a broken program from hanging
the suite; nothing here measures time.
"""
import os
import shutil
import subprocess
import sys
import tempfile

TAMBER = os.environ["TAMBER"]
FT767SIM = os.environ["FT767SIM"]
LIMIT_S = 120

HEADER = ["Test datafile, header line %d" % n for n in range(1, 10)]
BLANKS = " " * 37


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def write_datafile(work, name, records):
    with open(os.path.join(work, name), "wb") as f:
        f.write("".join(line + "\r\n" for line in HEADER + records).encode("ascii"))


class Simulator:
    """ft767sim on a pty of its own, keeping its state in the work directory."""

    def __init__(self, work):
        self.state = os.path.join(work, "radio.state")
        self.log = open(os.path.join(work, "sim.log"), "w")
        self.process = subprocess.Popen([FT767SIM, "--state", self.state, "--log"], stdout=subprocess.PIPE,
                                        stderr=self.log, text=True)
        self.pty = self.process.stdout.readline().strip()
        check(self.pty.startswith("/dev/"), "ft767sim printed %r" % self.pty)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=LIMIT_S)
        self.log.close()
        return open(self.state).read()


def run_tamber(work, arguments, com1):
    """Runs tamber from a shell script in WORK; returns (status, stdout, stderr)."""
    script = 'cd "%s" && exec "%s" %s' % (work, TAMBER, arguments)
    env = dict(os.environ, KOVA_COM1=com1, KOVA_COM2="none", KOVA_SOUND="off",
               KOVA_TRACE=os.path.join(work, "trace"))
    done = subprocess.run(["sh", "-c", script], env=env, capture_output=True, timeout=LIMIT_S)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def case_loads_memories_from_a_datafile(work):
    write_datafile(work, "Y767TST.MEM", [
        "14503075 00 F 145.030   2m repeater",
        "00703075 00 C   7.030   40m CW",
        "",
        "43925000 00 F 439.250   70 cm: refused, module A is not fitted",
        "14425000 00 U 144.250   2m SSB calling",
    ])
    sim = Simulator(work)
    try:
        status, out, err = run_tamber(work, "tst", sim.pty)
    finally:
        state = sim.stop()
    try:
        check(status == 1, "exit status %d (a refused record is 1)" % status)
        loading = "".join("%s\rLoading %s MHz. to memory %d" % (BLANKS, mhz, n)
                          for mhz, n in (("145.03075", 0), (" 7.03075", 1), ("439.25000", 3), ("144.25000", 4)))
        check(out == "\nYaesu FT-767GX memory loader\r\nDataFile: Y767TST.MEM\r\n" + loading
              + "\r" + BLANKS + "\rTamber Finished.\n\r\n", "stdout was %r" % out)
        check(err == "tamber: memory 3: 439.25000 MHz is outside this radio's bands; not loaded.\n",
              "stderr was %r" % err)
        memories = [line for line in state.splitlines() if line.startswith("MEM ")]
        check("MEM 0 14503075 FM 0" in memories, state)
        check("MEM 1 703075 CW 0" in memories, state)
        check("MEM 4 14425000 USB 0" in memories, state)
        check("OPERATING MEM" in state, state)
        # Channels 2 (no record) and 3 (refused) keep what the radio had.
        fresh = Simulator(os.path.join(work, "fresh"))
        untouched = [line for line in fresh.stop().splitlines() if line.startswith(("MEM 2 ", "MEM 3 "))]
        check(all(line in memories for line in untouched), "%s\n%s" % (untouched, state))
    except AssertionError:
        print(open(os.path.join(work, "sim.log")).read())
        raise


def case_bad_code_fails_before_any_traffic(work):
    sim = Simulator(work)
    try:
        status, out, err = run_tamber(work, "../x", sim.pty)
    finally:
        sim.stop()
    check(status == 2, "exit status %d" % status)
    check(out == "\nYaesu FT-767GX memory loader\r\n", "stdout was %r" % out)
    check(err.startswith('tamber: "../x" is not a datafile code'), "stderr was %r" % err)
    check("  COM1  " not in open(os.path.join(work, "trace")).read(), "bytes went over the line")
    check(open(os.path.join(work, "sim.log")).read() == "", "the radio heard a command")


def case_missing_device_is_explained(work):
    write_datafile(work, "Y767TST.MEM", ["14503075 00 F 145.030   2m repeater"])
    status, out, err = run_tamber(work, "tst", "/dev/kova-no-such-port")
    check(status == 4, "exit status %d" % status)
    check(out.count("Bad echo from radio") == 5 and out.endswith("\rTamber Finished.\n\r\n"), "stdout was %r" % out)
    check("no good echo from the radio on COM1" in err, "stderr was %r" % err)
    check("/dev/kova-no-such-port" in err and "KOVA_COM1" in err, "stderr was %r" % err)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    parent = tempfile.mkdtemp(prefix="tamber-e2e-")
    work = os.path.join(parent, "work")
    os.makedirs(os.path.join(work, "fresh"))
    try:
        CASES[sys.argv[1]](work)
    finally:
        shutil.rmtree(parent, ignore_errors=True)
    print("ok")
