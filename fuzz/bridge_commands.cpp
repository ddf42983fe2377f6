// The rig-control bridge's protocol on any client lines: each line, as the
// bridge hands it over whole, answered from a picture of the radio the input
// gives, in any state of the program (its start-up still reading the radio,
// a radio that does not answer, the tone module fitted or not).
//
// Input: a byte of the program's state (bit 0 start-up reading the radio,
// bit 1 a CAT failure shown, bit 2 the tone module fitted), a byte whose
// lowest bit says whether the picture is there, its 86 bytes, the data mode
// of each of the 12 channels, then the client's lines, each ended by LF.
// The picture is as the bridge holds one: empty until the radio's first
// whole reply, then always the whole record (every reply is taken into 86
// bytes).
//
// Each line is answered, put off (only while start-up reads the radio) or
// given back as a change, which is then one the radio can carry out: a
// frequency as BCD digits the band check passes, one of the radio's modes,
// VFOs, memory channels and tones, a VFO named only where the command takes
// one.  A reply is text, never cut by its buffer, with its last line ended;
// a line that is not blank always gets one, and an extended reply ends with
// its report.  Of an empty picture nothing counts: the same line is answered
// the same whatever bytes its buffer holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/frequency_bytes.h"
#include "fuzz/support/system_input.h"
#include "modules/kovarig.h"
#include "modules/kovautil.h"

namespace {

constexpr std::size_t picture_length = 86, state_length = 2 + picture_length + RIGCHANNELS;

struct Outcome {
    RIGACTION action;
    RIGREQUEST request;
    std::string reply;
};

Outcome answer(std::string_view line)
{
    Outcome outcome{};
    RIGREPLY reply;
    outcome.action = RIGCOMMAND(PString<RIGLINELENGTH>(line), outcome.request, reply);
    if (reply.LENGTH >= reply.BYTES.size()) fuzz::broken("a reply filled its buffer: it was cut");
    outcome.reply = std::string(reply.TEXT());
    return outcome;
}

bool same(const RIGREQUEST& a, const RIGREQUEST& b)
{
    return a.KIND == b.KIND && a.VFO == b.VFO && a.PARAM == b.PARAM && a.MODE == b.MODE && a.FREQSET == b.FREQSET &&
           a.DATA == b.DATA && a.TONE == b.TONE && a.SEPARATOR == b.SEPARATOR && a.HEADER == b.HEADER;
}

void check_frequency(const RIGREQUEST& R)
{
    const long tens_of_hz = fuzz::spelled_10hz(R.FREQSET);
    if (tens_of_hz < 0) fuzz::broken("a change's frequency is not BCD");
    if (!WITHINBANDS(static_cast<Real>(tens_of_hz) / 100000.0, BUILTINBANDS()))
        fuzz::broken("a change's frequency is one the band check refuses");
}

void check_mode(const RIGREQUEST& R)
{
    if (R.MODE < SETMODEBASE || R.MODE >= SETMODEBASE + MODECOUNT) fuzz::broken("a change's mode is none of the radio's");
}

void check_change(const RIGREQUEST& R)
{
    const bool names_vfo = R.KIND == 'F' || R.KIND == 'M';
    if (R.VFO != RIGCURRVFO && (!names_vfo || (R.VFO != VFOA && R.VFO != VFOB)))
        fuzz::broken("a change names a VFO it cannot act on");
    switch (R.KIND) {
    case 'F':
    case 'I': check_frequency(R); break;
    case 'M':
    case 'X': check_mode(R); break;
    case 'H':
        if (R.PARAM > 9) fuzz::broken("a memory channel the radio does not have");
        check_frequency(R);
        check_mode(R);
        break;
    case 'V':
        if (R.PARAM > MEMORYOPERATION) fuzz::broken("a VFO selection the radio does not have");
        break;
    case 'S':
        if (R.PARAM > 1) fuzz::broken("a split that is neither on nor off");
        break;
    case 'E':
        if (R.PARAM > 9) fuzz::broken("a memory channel the radio does not have");
        break;
    case 'C': {
        if (!TONEENC) fuzz::broken("a tone set without the tone module");
        bool found = false;
        for (Integer number = 1; number <= TONECOUNT && !found; ++number)
            found = TONETABLE[number] == R.TONE && R.PARAM == (number >= FIRSTHIGHQTONE ? 1 : 0);
        if (!found) fuzz::broken("a tone, or its Q, that the tone table does not have");
        break;
    }
    default: fuzz::broken("a change of no kind the main menu carries out");
    }
    if (R.HEADER.empty() || R.HEADER.view().find(':') == std::string_view::npos) fuzz::broken("a change without its header");
}

bool text(std::string_view reply)
{
    return std::all_of(reply.begin(), reply.end(), [](char c) { return (c >= 0x20 && c <= 0x7E) || c == '\n' || c == '\t'; });
}

// Whether the reply's last record is a report of one of the protocol's codes.
bool ends_with_report(std::string_view reply, std::string_view code_wanted = {})
{
    const std::size_t start = reply.rfind("RPRT ");
    if (start == std::string_view::npos || reply.back() != '\n') return false;
    const std::string_view code = reply.substr(start + 5, reply.size() - start - 6);
    if (!code_wanted.empty()) return code == code_wanted;
    for (const Integer known : {RIGOK, RIGEINVAL, RIGENIMPL, RIGETIMEOUT, RIGEIO, RIGENAVAIL})
        if (code == WHOLETEXT(known).view()) return true;
    return false;
}

void check(std::string_view line, const Outcome& o)
{
    std::string_view command = line.substr(0, RIGLINELENGTH);
    const bool blank = command.find_first_not_of(" \t\r") == std::string_view::npos;
    while (!command.empty() && (command.front() == ' ' || command.front() == '\t')) command.remove_prefix(1);
    const bool extended = !command.empty() && std::string_view("+;|,").find(command.front()) != std::string_view::npos;
    if (!text(o.reply)) fuzz::broken("a reply that is not text");
    if (!o.reply.empty() && o.reply.back() != '\n') fuzz::broken("a reply whose last line is not ended");
    switch (o.action) {
    case RIGACTION::ANSWERED:
        if (o.request.KIND != 0) fuzz::broken("an answered line left a change");
        if (o.reply.empty() != blank) fuzz::broken(blank ? "a blank line was answered" : "a line was not answered");
        if (extended && !ends_with_report(o.reply)) fuzz::broken("an extended reply does not end with its report");
        break;
    case RIGACTION::CHANGE:
        if (!o.reply.empty()) fuzz::broken("a change was answered before it was carried out");
        if (RIGSTARTING && !CATFAILURE) fuzz::broken("a change while start-up reads the radio");
        check_change(o.request);
        break;
    case RIGACTION::LATER:
        if (!RIGSTARTING || CATFAILURE) fuzz::broken("a line put off with the radio read");
        if (!o.reply.empty() || o.request.KIND != 0) fuzz::broken("a line put off was answered");
        break;
    case RIGACTION::QUIT:
        if (!ends_with_report(o.reply, "0")) fuzz::broken("quit not answered RPRT 0");
        break;
    }
}

// The picture of the input's length, what lies past its end filled so.
void picture(const std::uint8_t* bytes, int length, unsigned char past)
{
    STRING86 record;
    record.set_length(static_cast<int>(picture_length));
    for (int i = 1; i <= static_cast<int>(picture_length); ++i) record.set(i, i <= length ? bytes[i - 1] : past);
    record.set_length(length);
    RIGPICTURE = record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < state_length) return -1;
    const fuzz::SystemInput input;
    RIGSTARTING = data[0] & 1;
    CATFAILURE = data[0] & 2;
    TONEENC = data[0] & 4;
    const int length = data[1] & 1 ? static_cast<int>(picture_length) : 0;
    const std::uint8_t* picture_bytes = data + 2;
    for (Integer channel = 0; channel < RIGCHANNELS; ++channel)
        RIGDATAMODES[channel] = static_cast<Byte>(data[2 + picture_length + static_cast<std::size_t>(channel)] % (MODECOUNT + 1));

    const std::string_view lines(reinterpret_cast<const char*>(data) + state_length, size - state_length);
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        const std::string_view line = lines.substr(start, end - start);
        start = end + 1;
        picture(picture_bytes, length, 0x00);
        const Outcome outcome = answer(line);
        check(line, outcome);
        picture(picture_bytes, length, 0xFF);
        const Outcome again = answer(line);
        if (again.action != outcome.action || again.reply != outcome.reply || !same(again.request, outcome.request))
            fuzz::broken("what the picture holds past its length changed the answer");
    }
    return 0;
}
