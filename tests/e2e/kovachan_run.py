#!/usr/bin/env python3
"""kovachan end to end, the way an operator uses it: a repeater directory's
export converted by the real program, then the datafile it wrote browsed
with key 8 in kova, or loaded by tamber, each on ft767sim, or converted back
and saved again as a spreadsheet does; the exit statuses, the reports and
what the radio holds afterwards.

    kovachan_run.py --list | CASE      with KOVACHAN, KOVA, TAMBER, FT767SIM and
                                       TNCSIM naming the binaries

The radio and kova in their pseudo-terminals are run as kova's and tamber's
own end-to-end tests run them.
"""
import csv
import os
import re
import subprocess

from e2e_support import LIMIT_S, Simulator, check, read_text, run_cases
from kova_pty import on_radio
from tamber_run import FT767SIM, run_tamber

KOVACHAN = os.environ.get("KOVACHAN")

# A directory's export: a byte-order mark, CR LF, quoted fields, and rows the
# radio cannot hold (a weather channel, a DCS repeater).
EXPORT = (
    "\ufeffLocation,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
    "0,K0USA,146.940000,-,0.600000,Tone,131.8,88.5,023,NN,023,Tone->Tone,FM,5.00,,4.0W,\"Denver, CO\",,,,\r\n"
    "1,Simplex,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,4.0W,National calling,,,,\r\n"
    "2,WX,162.400000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,4.0W,,,,,\r\n"
    "3,W0WYV,147.390000,+,0.600000,Tone,131.8,88.5,023,NN,023,Tone->Tone,FM,5.00,,4.0W,,,,,\r\n"
    "4,DCS,146.670000,-,0.600000,DTCS,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,4.0W,,,,,\r\n"
    "5,KW1RKY,442.325000,+,5.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,4.0W,,,,,\r\n"
)
REPORTS = [
    "export.csv:4: not converted: 162.400 MHz is outside the radio's bands",
    "export.csv:6: not converted: a DCS code (DTCS); the radio has CTCSS tones only",
]


def run_kovachan(work, *arguments):
    with open(os.path.join(work, "export.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(EXPORT)
    done = subprocess.run([KOVACHAN, *arguments], cwd=work, capture_output=True, text=True, timeout=LIMIT_S)
    return done.returncode, done.stdout, done.stderr.splitlines()


def case_repeater_list_browsed_with_key_8(work):
    status, out, err = run_kovachan(work, "export.csv", "Y7672MR.DAT")
    check(status == 1, "exit status %d (channels reported are 1)" % status)
    check(out == "Y7672MR.DAT: 4 channels from export.csv\n", "stdout was %r" % out)
    check(err == REPORTS, "stderr was %r" % err)

    with on_radio(work) as (kova, radio):
        kova.keys("8")
        kova.wait_for("Choose a VFO Datafile:")
        kova.keys("A")
        shown = kova.wait_for("Using Datafile Y7672MR.DAT")
        for line in ("  1   146.940   -   FM   K0USA T131.8 Denver, CO", "  2   146.520       FM   Simplex National calling",
                     "  3   147.390   +   FM   W0WYV T131.8", "  4   442.325   +   FM   KW1RKY T100.0"):
            check(line in shown, "no %r on the screen:\n%s" % (line, shown))
        kova.keys("Down", "Down", "Down", "Enter")  # record 4: the 70 cm repeater
        kova.wait_for("Offset operation")
        kova.wait_for("Freq:442.32500")
        kova.keys("End")
        kova.wait_for("- Main Menu -", "CAT: Inactive")
        kova.end()
    saved = read_text(radio.state_path)
    for line in ("VFO A 44232500 FM", "VFO B 44732500 FM", "SPLIT ON"):
        check(line in saved, "the simulator has no %r:\n%s" % (line, saved))


def case_memory_datafile_for_tamber_loads_with_no_refusal(work):
    status, out, err = run_kovachan(work, "--for-tamber", "export.csv", "Y767RPT.MEM")
    check(status == 1, "exit status %d" % status)
    # A memory channel holds no offset: each repeater's is reported, in the order of the lines.
    no_offset = 'export.csv:%d: transmits on %s MHz, but a memory channel holds no offset: "tx %s" in the description'
    check(err == [no_offset % (2, "146.340", "146.340"), REPORTS[0], no_offset % (5, "147.990", "147.990"), REPORTS[1],
                  "export.csv:7: not converted: tamber refuses 442.325 MHz (it has no 70 cm module)"],
          "stderr was %r" % err)
    sim = Simulator(work, FT767SIM, "radio")
    try:
        status, out, err = run_tamber(work, "rpt", sim.path)
    finally:
        sim.stop()
    state = read_text(sim.state_path)
    check(status == 0, "tamber's exit status %d; stderr %r" % (status, err))
    check(err == "", "tamber said %r" % err)
    memories = [line for line in state.splitlines() if line.startswith("MEM ")]
    for line in ("MEM 0 14694000 FM", "MEM 1 14652000 FM", "MEM 2 14739000 FM"):
        check(any(m.startswith(line) for m in memories), "the simulator has no %r:\n%s" % (line, state))


def case_list_through_a_database_and_back_as_a_spreadsheet_has_it(work):
    """The export into a database and back, then the same list as a
    spreadsheet saves it with semicolons and decimal commas."""
    status, out, err = run_kovachan(work, "export.csv", "Y7672MR.DAT")
    check(status == 1 and err == REPORTS, "to the database: status %d, stderr %r" % (status, err))
    done = subprocess.run([KOVACHAN, "Y7672MR.DAT", "back.csv"], cwd=work, capture_output=True, text=True,
                          timeout=LIMIT_S)
    check(done.returncode == 0 and done.stderr == "", "back: status %d, stderr %r" % (done.returncode, done.stderr))
    check(done.stdout == "back.csv: 4 channels from Y7672MR.DAT\n", "back: stdout %r" % done.stdout)
    with open(os.path.join(work, "back.csv"), encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    columns = ("Name", "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "Mode", "Comment")
    got = [tuple(row[c] for c in columns) for row in rows]
    expected = [("K0USA", "146.940000", "-", "0.600000", "Tone", "131.8", "FM", "Denver, CO"),
                ("Simplex", "146.520000", "", "0.000000", "", "88.5", "FM", "National calling"),
                ("W0WYV", "147.390000", "+", "0.600000", "Tone", "131.8", "FM", ""),
                ("KW1RKY", "442.325000", "+", "5.000000", "Tone", "100.0", "FM", "")]
    check(got == expected, "back.csv holds %r" % got)

    with open(os.path.join(work, "sheet.csv"), "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, delimiter=";")
        for row in [list(rows[0].keys())] + [list(r.values()) for r in rows]:
            writer.writerow([field.replace(".", ",") if re.fullmatch(r"\d+\.\d+", field) else field for field in row])
    done = subprocess.run([KOVACHAN, "sheet.csv", "Y767SHT.DAT"], cwd=work, capture_output=True, text=True,
                          timeout=LIMIT_S)
    check(done.returncode == 0 and done.stderr == "", "from the sheet: status %d, stderr %r" % (done.returncode,
                                                                                                 done.stderr))
    records = [read_text(os.path.join(work, name)).splitlines()[9:] for name in ("Y767SHT.DAT", "Y7672MR.DAT")]
    check(records[0] == records[1], "the sheet's records differ:\n%s\n%s" % tuple("\n".join(r) for r in records))


if __name__ == "__main__":
    run_cases(globals(), programs=("KOVACHAN", "KOVA", "TAMBER", "FT767SIM", "TNCSIM"), tools=("tmux",))
