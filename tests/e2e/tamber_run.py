#!/usr/bin/env python3
"""tamber end to end, run from a script the way a user's script runs it: in a
directory holding a datafile, the radio port on ft767sim's pseudo-terminal,
then its exit status, its standard output and error, the serial trace and
the simulator's state file (what the radio's memories hold afterwards).

    tamber_run.py --list | CASE      with TAMBER and FT767SIM naming the binaries

Each wait has a generous limit that only keeps a broken program from hanging
the suite; nothing here measures time.
"""
import fcntl
import os
import select
import shutil
import signal
import subprocess

from e2e_support import (DATA, LIMIT_S, Simulator, check, fresh_radio_state, memories, memory_datafile_records,
                         prescribed_timing, run_cases, under_sanitizers, wait_until)

TAMBER = os.environ.get("TAMBER")
FT767SIM = os.environ.get("FT767SIM")

HEADER = ["Test datafile, header line %d" % n for n in range(1, 10)]
BLANKS = " " * 37


def write_datafile(work, name, records):
    with open(os.path.join(work, name), "wb") as f:
        f.write("".join(line + "\r\n" for line in HEADER + records).encode("ascii"))


def start_tamber(work, arguments, com1, **settings):
    """Starts tamber from a shell script in WORK; SETTINGS add to or replace
    the host settings."""
    script = 'cd "%s" && exec "%s" %s' % (work, TAMBER, arguments)
    env = dict(os.environ, KOVA_COM1=com1, KOVA_COM2="none", KOVA_SOUND="off",
               KOVA_TRACE=os.path.join(work, "trace"))
    env.update(settings)
    return subprocess.Popen(["sh", "-c", script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def tamber_ended(tamber):
    """(status, stdout, stderr) of tamber once it has ended."""
    try:
        out, err = tamber.communicate(timeout=LIMIT_S)
    finally:
        if tamber.poll() is None:
            tamber.kill()
    return tamber.returncode, out.decode("utf-8"), err.decode("utf-8")


def run_tamber(work, arguments, com1, **settings):
    return tamber_ended(start_tamber(work, arguments, com1, **settings))


VTOM = [0x00, 0x00, 0x00, 0x60, 0x0A]
CAT_OFF = [0x00, 0x00, 0x00, 0x01, 0x00]
ACKNOWLEDGE = [0x00, 0x00, 0x00, 0x00, 0x0B]


def cut_acknowledge(work, sig):
    """tamber on ft767sim with its trace read as it is written (a FIFO), and
    SIG sent as soon as the second byte of the acknowledge that follows the
    first echo of VFO to memory has gone out: the signal cuts that block
    short.  Gives (status, stdout, stderr, the bytes sent from that
    acknowledge on, the commands the radio carried out)."""
    write_datafile(work, "Y767TST.MEM", ["14503075 00 F 145.030   2m repeater"] * 2)
    fifo = os.path.join(work, "trace.fifo")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    keeper = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)  # no end of file before tamber opens it
    sim = Simulator(work, FT767SIM, "radio")
    tamber = start_tamber(work, "tst", sim.path, KOVA_TRACE=fifo)
    block_out, echo, after = [], None, None
    pending = b""
    try:
        while True:
            readable, _, _ = select.select([reader], [], [], 0.05)
            if not readable:
                if tamber.poll() is not None:
                    break
                continue
            pending += os.read(reader, 65536)
            *lines, pending = pending.split(b"\n")
            for line in lines:
                words = line.decode("ascii", "replace").split()
                if len(words) < 5 or words[2] != "COM1" or words[3] not in ("out", "in"):
                    continue
                byte = int(words[4], 16)
                if after is not None:
                    if words[3] == "out":
                        after.append(byte)
                        if len(after) == 2:
                            os.kill(tamber.pid, sig)
                elif words[3] == "out":
                    block_out = (block_out if echo is None else [])[-4:] + [byte]
                    echo = None
                else:
                    echo = (echo or []) + [byte]
                    if block_out == VTOM and echo == VTOM:
                        after = []
    finally:
        status, out, err = tamber_ended(tamber)
        os.close(reader)
        os.close(keeper)
        sim.stop()
    done = [line.split(";")[0].split(" ", 6)[-1] for line in sim.log().splitlines() if line.startswith("ft767sim: ")]
    return status, out, err, after or [], done


def case_signal_that_cuts_an_acknowledge_leaves_the_radio_off_cat(work):
    """Ctrl-C, a termination signal, a hang-up or a quit while an acknowledge
    goes out: the radio hears the start of that block, so the CAT off that
    follows arrives misframed and is echoed as another command.  tamber waits
    that wrong echo out in full and tries again: the radio ends off CAT, the
    status is the signal's, and nothing is said.  A signal that came too late
    to cut the block is sent again in a new run."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        for attempt in range(5):
            directory = os.path.join(work, "%d-%d" % (sig, attempt))
            os.mkdir(directory)
            status, out, err, after, done = cut_acknowledge(directory, sig)
            if after[:5] != ACKNOWLEDGE:
                break
        name = signal.Signals(sig).name
        check(after[:5] != ACKNOWLEDGE, "%s never came before the acknowledge had gone out whole" % name)
        check(status == -sig, "%s: exit status %d" % (name, status))
        check(err == "" and "Bad echo" not in out, "%s: stdout %r, stderr %r" % (name, out, err))
        # The start of the acknowledge, then CAT off: the misframed one, and
        # the tries until the radio took one.
        cut = (len(after) - 5) % 5
        tries = after[cut:]
        check(cut > 0 and after[:cut] == [0] * cut and tries[-5:] == ACKNOWLEDGE and len(tries) >= 15
              and tries[:-5] == CAT_OFF * ((len(tries) - 5) // 5),
              "%s: sent after the echo of VFO to memory: %s" % (name, " ".join("%02X" % b for b in after)))
        check(done[-1:] == ["CAT off"] and done.count("CAT on") == 1 and done.count("CAT off") == 1,
              "%s: the radio carried out %s" % (name, done))


@under_sanitizers
def case_loads_memories_from_a_datafile(work):
    write_datafile(work, "Y767TST.MEM", [
        "14503075 00 F 145.030   2m repeater",
        "00703075 00 C   7.030   40m CW",
        "",
        "43925000 00 F 439.250   70 cm: refused, module A is not fitted",
        "14425000 00 U 144.250   2m SSB calling",
    ])
    sim = Simulator(work, FT767SIM, "radio")
    try:
        status, out, err = run_tamber(work, "tst", sim.path)
    finally:
        state = sim.stop()
    try:
        check(status == 1, "exit status %d (a refused record is 1)" % status)
        # The refused record clears the line for its diagnostic, and shows nothing there.
        loading = "".join("%s\r" % BLANKS + ("Loading %s MHz. to memory %d" % (mhz, n) if mhz else "")
                          for mhz, n in (("145.03075", 0), (" 7.03075", 1), (None, 3), ("144.25000", 4)))
        check(out == "\nYaesu FT-767GX memory loader\r\nDataFile: Y767TST.MEM\r\n" + loading
              + "\r" + BLANKS + "\rTamber Finished.\n\r\n", "stdout was %r" % out)
        check(err == "tamber: memory 3: 439.25000 MHz is outside this radio's bands; not loaded.\n",
              "stderr was %r" % err)
        # Channels 2 (no record) and 3 (refused) keep what the radio had.
        expected = dict(fresh_radio_state(work, FT767SIM), OPERATING="MEM", SELECTED="4", **{
            "MEM 0": "14503075 FM 0", "MEM 1": "703075 CW 0", "MEM 4": "14425000 USB 0", "VFO A": "14425000 USB 0"})
        check(state == expected, "the radio keeps %s" % state)
    except AssertionError:
        print(sim.log())
        raise


def case_bad_code_fails_before_any_traffic(work):
    sim = Simulator(work, FT767SIM, "radio")
    try:
        status, out, err = run_tamber(work, "../x", sim.path)
    finally:
        sim.stop()
    check(status == 2, "exit status %d" % status)
    check(out == "\nYaesu FT-767GX memory loader\r\n", "stdout was %r" % out)
    check(err == 'tamber: "../x" is not a datafile code: a code is up to three letters or digits\n'
                 "usage: tamber CODE [/2]   (2mr reads Y7672MR.MEM in the current directory)\n", "stderr was %r" % err)
    check("  COM1  " not in open(os.path.join(work, "trace")).read(), "bytes went over the line")
    check(sim.log() == "", "the radio heard a command")


def case_missing_device_is_explained(work):
    """A radio port whose device is not there is a host setting to change,
    not a radio that does not answer: status 2, and nothing is sent."""
    write_datafile(work, "Y767TST.MEM", ["14503075 00 F 145.030   2m repeater"])
    status, out, err = run_tamber(work, "tst", "/dev/kova-no-such-port")
    check(status == 2, "exit status %d" % status)
    check(out == "\nYaesu FT-767GX memory loader\r\n", "stdout was %r" % out)
    check(err == "tamber: COM1: cannot open /dev/kova-no-such-port: no such device. Set KOVA_COM1 to your radio's "
                 "serial device (for example /dev/ttyUSB0 or /dev/serial/by-id/...), or to sim:ft767 for the "
                 "simulated radio.\n", "stderr was %r" % err)


def case_pty_multiplexer_is_refused(work):
    """KOVA_COM1=/dev/ptmx would open a new pseudo-terminal with nothing at
    its other end: refused as a host setting, status 2, nothing sent."""
    write_datafile(work, "Y767TST.MEM", ["14503075 00 F 145.030   2m repeater"])
    status, out, err = run_tamber(work, "tst", "/dev/ptmx")
    check(status == 2, "exit status %d" % status)
    check(out == "\nYaesu FT-767GX memory loader\r\n", "stdout was %r" % out)
    check(err.startswith("tamber: COM1: /dev/ptmx is the pseudo-terminal multiplexer, not a serial port") and
          err.count("\n") == 1, "stderr was %r" % err)


def case_port_held_by_another_program(work):
    """The radio's device locked by another program: status 2 with its
    holder named, no "Bad echo" lines, and the radio hears nothing."""
    write_datafile(work, "Y767TST.MEM", ["14503075 00 F 145.030   2m repeater"])
    sim = Simulator(work, FT767SIM, "radio")
    holder = os.open(sim.path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
        status, out, err = run_tamber(work, "tst", sim.path)
    finally:
        os.close(holder)
        sim.stop()
    check(status == 2, "exit status %d" % status)
    check(out == "\nYaesu FT-767GX memory loader\r\n", "stdout was %r" % out)
    check(err.startswith("tamber: COM1: cannot open %s: the device is in use by " % sim.path) and err.count("\n") == 1,
          "stderr was %r" % err)
    check(sim.log() == "", "the radio heard a command")


def case_trace_fifo_that_nothing_reads(work):
    """KOVA_TRACE naming a FIFO that nothing reads: tamber runs its course
    without a trace and says so."""
    shutil.copy(os.path.join(DATA, "Y7672MR.MEM"), work)
    fifo = os.path.join(work, "trace.fifo")
    os.mkfifo(fifo)
    sim = Simulator(work, FT767SIM, "radio")
    try:
        status, out, err = run_tamber(work, "2mr", sim.path, KOVA_TRACE=fifo)
    finally:
        state = sim.stop()
    check(status == 0, "exit status %d" % status)
    check(err == "tamber: KOVA_TRACE: cannot write %s: it is a FIFO that nothing reads; nothing was traced.\n" % fifo,
          "stderr was %r" % err)
    check(memories(state) == memory_datafile_records("Y7672MR.MEM"), "the radio keeps %s" % state)


@prescribed_timing
def case_simulator_stopped_during_a_load(work):
    """The radio stops dead after three memories: the rest are named as not
    loaded, the radio is named as maybe left under CAT, the device's going
    is explained, the exit status says so, and the three stored are kept.
    The prescribed waits leave the case seconds to stop the radio before
    the next memory."""
    shutil.copy(os.path.join(DATA, "Y7672MR.MEM"), work)
    sim = Simulator(work, FT767SIM, "radio")
    tamber = start_tamber(work, "2mr", sim.path)
    try:
        wait_until(lambda: sim.log().count("VFO to memory") >= 3, "three memories stored")
    finally:
        sim.kill()
        status, out, err = tamber_ended(tamber)
    check(status == 4, "exit status %d" % status)
    # Seven records, then memory operation and CAT off.
    check(out.count("Bad echo from radio") == 9 and out.endswith("\rTamber Finished.\n\r\n"), "stdout was %r" % out)
    check(err == "".join("tamber: memory %d: bad echo from the radio; not loaded.\n" % n for n in range(3, 10))
          + "tamber: bad echo from the radio on COM1 to 9 of 23 commands.\n"
          + "tamber: the radio did not take the last CAT off: it may still be under CAT control, its panel locked; "
            "run tamber again, or switch the radio off and on.\n"
          + "tamber: COM1: %s went away while in use (Input/output error); the port was silent from then on.\n"
          % sim.path, "stderr was %r" % err)
    held = memories(sim.state())
    check(held == memory_datafile_records("Y7672MR.MEM")[:3] + memories(fresh_radio_state(work, FT767SIM))[3:],
          "the radio keeps %s" % held)


if __name__ == "__main__":
    run_cases(globals(), programs=("TAMBER", "FT767SIM"))
