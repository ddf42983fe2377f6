// The rig-control bridge's protocol: a client's line in, its reply out.
//
// Lines are parsed whole: an optional extended-reply prefix, the command as
// one letter or a backslash and its long name, then its arguments separated
// by blanks, the first of which may name a VFO.  The table below says for
// each command how many arguments it takes and whether it is a query
// (answered from RIGPICTURE), a change (checked, then handed to the main
// menu) or a setting of the connection answered at once.  Queries that need
// record positions the record does not yet hold (no transaction has
// succeeded) answer RPRT -6.
#include "modules/kovarig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "modules/kovautil.h"

void RIGREPLY::ADD(std::string_view TEXT)
{
    const std::size_t n = std::min(TEXT.size(), BYTES.size() - LENGTH);
    TEXT.copy(BYTES.data() + LENGTH, n);
    LENGTH += n;
}

namespace {

constexpr std::size_t max_arguments = 4;

struct Arguments {
    std::array<std::string_view, max_arguments> items{};
    std::size_t count = 0;
    Byte vfo = RIGCURRVFO;  // the VFO named in front of them
    std::string_view operator[](std::size_t i) const { return items[i]; }
};

// A reply's records: values as "Key: value" in an extended reply, the value
// alone on its line in a default one.
class Records {
public:
    Records(RIGREPLY& out, Char separator) : out_(out), separator_(separator) {}
    void value(std::string_view key, std::string_view text)
    {
        if (separator_) {
            out_.ADD(key);
            out_.ADD(": ");
        }
        out_.ADD(text);
        end_record();
    }
    // A line of a long answer (the state dump): the same in both forms.
    void line(std::string_view text)
    {
        out_.ADD(text);
        end_record();
    }
    void end_record() { out_.ADD(separator_ ? std::string_view(reinterpret_cast<const char*>(&separator_), 1) : "\n"); }

private:
    RIGREPLY& out_;
    Char separator_;
};

// ------------------------------------------------------------------ the status record

bool record_holds(Integer LAST)
{
    return RIGPICTURE.length() >= LAST;
}

// The VFOs by the numbers of RIGVFO (VFOA, VFOB, MEMORYOPERATION), and the
// name of the current channel that a client may put in front of a command's
// arguments.
constexpr const char* vfo_choices[] = {"VFOA", "VFOB", "MEM", "currVFO"};
static_assert(std::size(vfo_choices) == RIGCURRVFO + 1);

const char* vfo_token(Byte VFO)
{
    return vfo_choices[VFO];
}

bool vfo_named(std::string_view word, Byte& VFO)
{
    for (Byte choice = 0; choice < std::size(vfo_choices); ++choice) {
        if (word == vfo_choices[choice]) {
            VFO = choice;
            return true;
        }
    }
    return false;
}

// A memory channel as a client names it: one digit.
bool memory_digit(std::string_view word, Byte& CHANNEL)
{
    if (word.size() != 1 || word[0] < '0' || word[0] > '9') return false;
    CHANNEL = static_cast<Byte>(word[0] - '0');
    return true;
}

// The channel block a read names: the current channel's, a VFO's or the
// selected memory's; 0 when the record does not hold it yet.
Integer block_of(Byte VFO)
{
    switch (VFO) {
    case VFOA:
    case VFOB: return record_holds(RIGCHANNELBLOCK(VFO) + MODEOFFSET) ? RIGCHANNELBLOCK(VFO) : 0;
    case MEMORYOPERATION: {
        if (!record_holds(MEMORYBLOCK(9) + MODEOFFSET)) return 0;
        const Integer channel = BCDTOINT(RIGPICTURE[MEMORYNUMBER]);
        return channel <= 9 ? MEMORYBLOCK(channel) : 0;
    }
    default: return record_holds(OPERATINGBLOCK + MODEOFFSET) ? OPERATINGBLOCK : 0;
    }
}

// The modes in the order of their codes (those of MODENAMES), as the client
// library names them, with the width the radio's filter for each has, and
// the library's data mode that the radio's mode serves as (none for CW, AM
// and FSK).
struct ModeName {
    const char* token;
    long passband_hz;
    const char* data_token;
};
constexpr ModeName mode_names[] = {{"LSB", 2400, "PKTLSB"}, {"USB", 2400, "PKTUSB"}, {"CW", 600, nullptr},
                                   {"AM", 6000, nullptr},   {"FM", 12000, "PKTFM"},  {"RTTY", 2400, nullptr}};
static_assert(std::size(mode_names) == MODECOUNT);

// The library's modes that this radio does not have: refused as not
// available, not as unknown words.
constexpr const char* modes_not_here[] = {"CWR", "RTTYR", "WFM", "AMS", "ECSSUSB", "ECSSLSB", "FAX", "SAM", "SAL",
                                          "SAH", "DSB", "FMN", "PKTAM", "AMN", "CWN", "PSK", "PSKR", "IQ"};

// A mode's token as the clients read it: the data mode a client set on
// the channel while the radio keeps that channel's mode.
const char* mode_token(Integer BLOCK, Byte CODE)
{
    const char* data = mode_names[CODE].data_token;
    const Integer channel = RIGCHANNELOF(BLOCK);
    return data && channel >= 0 && RIGDATAMODES[channel] == CODE + 1 ? data : mode_names[CODE].token;
}

// ------------------------------------------------------------------ queries

// The frequency and the mode of the channel block at BLOCK, under the keys
// given.
Integer frequency_record(Integer BLOCK, Records& r, std::string_view key)
{
    if (BLOCK == 0) return RIGEIO;
    r.value(key, WHOLETEXT(BCDFREQ(RIGPICTURE, BLOCK) * 10).view());
    return RIGOK;
}

Integer mode_records(Integer BLOCK, Records& r, std::string_view mode_key, std::string_view width_key)
{
    if (BLOCK == 0) return RIGEIO;
    const Byte code = RIGPICTURE[BLOCK + MODEOFFSET] & 7;
    if (code >= std::size(mode_names)) return RIGEIO;
    r.value(mode_key, mode_token(BLOCK, code));
    r.value(width_key, WHOLETEXT(mode_names[code].passband_hz).view());
    return RIGOK;
}

Integer get_freq(const Arguments& a, Records& r)
{
    return frequency_record(block_of(a.vfo), r, "Frequency");
}

Integer get_mode(const Arguments& a, Records& r)
{
    return mode_records(block_of(a.vfo), r, "Mode", "Passband");
}

Integer get_vfo(const Arguments&, Records& r)
{
    if (!record_holds(FLAGBYTE)) return RIGEIO;
    r.value("VFO", vfo_token(RIGVFO()));
    return RIGOK;
}

Integer get_split_vfo(const Arguments&, Records& r)
{
    if (!record_holds(FLAGBYTE)) return RIGEIO;
    const bool split = RIGPICTURE[FLAGBYTE] & SPLITBIT;
    r.value("Split", split ? "1" : "0");
    r.value("TX VFO", vfo_token(split ? RIGTXVFO() : RIGVFO()));
    return RIGOK;
}

Integer get_split_freq(const Arguments&, Records& r)
{
    if (!record_holds(FLAGBYTE)) return RIGEIO;
    return frequency_record(block_of(RIGTXVFO()), r, "TX Frequency");
}

Integer get_split_mode(const Arguments&, Records& r)
{
    if (!record_holds(FLAGBYTE)) return RIGEIO;
    return mode_records(block_of(RIGTXVFO()), r, "TX Mode", "TX Passband");
}

// What one VFO holds, and the radio's split; the radio has no satellite mode.
Integer get_vfo_info(const Arguments& a, Records& r)
{
    if (!record_holds(FLAGBYTE)) return RIGEIO;
    const Integer block = block_of(a.vfo);
    if (frequency_record(block, r, "Freq") != RIGOK) return RIGEIO;
    if (mode_records(block, r, "Mode", "Width") != RIGOK) return RIGEIO;
    r.value("Split", RIGPICTURE[FLAGBYTE] & SPLITBIT ? "1" : "0");
    r.value("SatMode", "0");
    return RIGOK;
}

// A memory channel from the record: frequency, mode and tone.  The radio
// stays where it is: a read that would select the channel (read-only 0) is
// E's to do.
Integer get_channel(const Arguments& a, Records& r)
{
    Byte channel = 0;
    if (!memory_digit(a[0], channel)) return RIGEINVAL;
    if (a.count == 2 && a[1] != "1") return a[1] == "0" ? RIGENAVAIL : RIGEINVAL;
    if (!record_holds(MEMORYBLOCK(9) + MODEOFFSET)) return RIGEIO;
    const Integer block = MEMORYBLOCK(channel);
    const Byte code = RIGPICTURE[block + MODEOFFSET] & 7;
    if (code >= std::size(mode_names)) return RIGEIO;
    r.value("Channel", a[0]);
    frequency_record(block, r, "Freq");
    mode_records(block, r, "Mode", "Width");
    r.value("CTCSS", WHOLETEXT(std::lround(TONEFREQUENCY(RIGPICTURE[block + TONEOFFSET]) * 10.0)).view());
    return RIGOK;
}

Integer get_ptt(const Arguments&, Records& r)
{
    if (!record_holds(FLAGBYTE)) return RIGEIO;
    r.value("PTT", RIGPICTURE[FLAGBYTE] & PTTBIT ? "1" : "0");
    return RIGOK;
}

Integer get_mem(const Arguments&, Records& r)
{
    if (!record_holds(MEMORYNUMBER)) return RIGEIO;
    r.value("Memory#", WHOLETEXT(BCDTOINT(RIGPICTURE[MEMORYNUMBER])).view());
    return RIGOK;
}

Integer get_ctcss_tone(const Arguments&, Records& r)
{
    if (!record_holds(OPERATINGBLOCK + TONEOFFSET)) return RIGEIO;
    r.value("CTCSS Tone", WHOLETEXT(std::lround(TONEFREQUENCY(RIGPICTURE[OPERATINGBLOCK + TONEOFFSET]) * 10.0)).view());
    return RIGOK;
}

// The client library is not put in its VFO mode, in which every command
// must name a VFO first: the plain commands, rigctl's among them, act on the
// current channel, and a client names a VFO where it means another one.
Integer chk_vfo(const Arguments&, Records& r)
{
    r.value("ChkVFO", "0");
    return RIGOK;
}

Integer get_powerstat(const Arguments&, Records& r)
{
    r.value("Power Status", "1");
    return RIGOK;
}

// Nothing locks the mode: the client library asks before it sets one.
Integer get_lock_mode(const Arguments&, Records& r)
{
    r.value("Locked", "0");
    return RIGOK;
}

// The radio has no command that keys its transmitter.
Integer set_ptt(const Arguments&, Records&)
{
    return RIGENAVAIL;
}

Integer set_vfo_opt(const Arguments& a, Records&)
{
    if (a[0] == "0") return RIGOK;
    return a[0] == "1" ? RIGENAVAIL : RIGEINVAL;
}


// Every mode the bridge takes (AM CW USB LSB RTTY FM, and PKTLSB PKTUSB
// PKTFM as the radio's own), VFO A, VFO B and memory, the first antenna.
constexpr const char* range_tail = " 0x1c3f -1 -1 0x10000003 0x1";

// The frequency ranges the band check lets through, as the client library
// lists them: each tuning range of the radio whose middle passes the check.
void range_list(Records& r)
{
    for (const TUNINGRANGE& range : TUNINGRANGES) {
        const long low_hz = range.LOWEST * 10, high_hz = range.HIGHEST * 10;
        if (!WITHINBANDS(static_cast<Real>(low_hz + high_hz) / 2e6, BUILTINBANDS())) continue;
        PString<80> line = WHOLETEXT(low_hz);
        line += ".000000 ";
        line += WHOLETEXT(high_hz);
        line += ".000000";
        line += range_tail;
        r.line(line.view());
    }
    r.line("0 0 0 0 0 0 0");
}

// What the client library reads on connecting: the ranges, the 10 Hz
// tuning step, each mode's filter width, no functions, levels or
// parameters, then the settings: no PTT of the rig's own (a client keys the
// transmitter by VOX or a line of its own), the time-out of a reply.
// Frequency and mode are called targetable: else the library, on
// connecting, switches the radio to the other VFO and back to read its
// frequency and mode, two CAT sequences of 4 s for every client that
// starts.  So the library asks for another VFO's frequency or mode with the
// plain commands of the current one (see README); the transmit VFO it
// reaches with i, I, x and X.  The state dump has no place for memory
// channels: the library's channel list of this model is its own.
Integer dump_state(const Arguments&, Records& r)
{
    r.line("1");
    r.line("2");
    r.line("2");
    range_list(r);
    range_list(r);
    r.line("0x1c3f 10");
    r.line("0 0");
    for (const char* filter : {"0xc0c 2400", "0x2 600", "0x10 2400", "0x1 6000", "0x1020 12000"}) r.line(filter);
    r.line("0 0");
    for (const char* none : {"0", "0", "0", "0", "", "", "0x0", "0x0", "0x0", "0x0", "0x0", "0x0"}) r.line(none);
    for (const char* setting : {"vfo_ops=0x0", "ptt_type=0x0", "targetable_vfo=0x3", "has_set_vfo=1", "has_get_vfo=1", "has_set_freq=1",
                                "has_get_freq=1", "has_set_conf=0", "has_get_conf=0", "has_power2mW=0", "has_mW2power=0"})
        r.line(setting);
    PString<20> timeout = "timeout=";
    timeout += WHOLETEXT(RIGTIMEOUTMS);
    r.line(timeout.view());
    r.line("rig_model=2");
    r.line("done");
    return RIGOK;
}

Integer dump_caps(const Arguments&, Records& r)
{
    for (const char* line :
         {"Caps dump for model: 2", "Model name:\tFT-767GX (through kova)", "Mfg name:\tYaesu", "Memories:",
          "\t0..9:   \tMEM", "\t  Mem caps: FREQ MODE CTCSS", "Can set Frequency:\tY", "Can get Frequency:\tY",
          "Can set Mode:\tY", "Can get Mode:\tY", "Can set VFO:\tY", "Can get VFO:\tY", "Can set PTT:\tN",
          "Can get PTT:\tY", "Can set Split Freq:\tY", "Can get Split Freq:\tY", "Can set Split Mode:\tY",
          "Can get Split Mode:\tY", "Can set Split VFO:\tY", "Can get Split VFO:\tY", "Can set CTCSS:\tY",
          "Can get CTCSS:\tY", "Can set Mem:\tY", "Can get Mem:\tY", "Can set Channel:\tY", "Can get Channel:\tY"})
        r.line(line);
    return RIGOK;
}

// ------------------------------------------------------------------ changes

// A whole number of at most `digits` digits, with an optional sign.
bool whole_number(std::string_view text, long& value, std::size_t digits)
{
    const std::string_view unsigned_part = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    if (unsigned_part.empty() || unsigned_part.size() > digits) return false;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    return problem == std::errc{} && end == text.data() + text.size();
}

// Hz as the client writes them, whole or with decimals ("14250000",
// "14250000.000000"); the radio tunes in 10 Hz steps, and the digits below
// are cut as the set frequency screen cuts them.  A frequency outside the
// bands is refused as the band check refuses it.
Integer frequency_set(std::string_view text, PString<10>& FREQSET)
{
    if (!PLAINDECIMAL(text)) return RIGEINVAL;
    const std::string_view whole = text.substr(0, text.find('.'));
    long hz = 0;
    if (whole.empty() || !whole_number(whole, hz, 10)) return RIGEINVAL;
    const long tens_of_hz = hz / 10;
    if (!WITHINBANDS(static_cast<Real>(tens_of_hz) / 100000.0, BUILTINBANDS())) return RIGEINVAL;
    FREQSET = FREQPARM(MAKELSDMSD(MAKEFREQINT(static_cast<Real>(tens_of_hz)), 8), 8);
    return RIGOK;
}

// A mode token and an optional passband: the set-mode parameter of the
// mode's code, and whether a data mode named it.  The passband is the
// radio's own for the mode: a client's is taken and left.
Integer mode_set(const Arguments& a, std::size_t first, RIGREQUEST& R)
{
    long passband = 0;
    if (a.count == first + 2 && !whole_number(a[first + 1], passband, 9)) return RIGEINVAL;
    for (Byte code = 0; code < MODECOUNT; ++code) {
        const char* data = mode_names[code].data_token;
        if (a[first] == mode_names[code].token || (data && a[first] == data)) {
            R.MODE = static_cast<Byte>(SETMODEBASE + code);
            R.DATA = a[first] != mode_names[code].token;
            return RIGOK;
        }
    }
    for (const char* mode : modes_not_here)
        if (a[first] == mode) return RIGENAVAIL;
    return RIGEINVAL;
}

// A memory channel is written with H, not as a VFO.
Integer set_freq(const Arguments& a, RIGREQUEST& R)
{
    if (a.vfo == MEMORYOPERATION) return RIGEINVAL;
    return frequency_set(a[0], R.FREQSET);
}

Integer set_mode(const Arguments& a, RIGREQUEST& R)
{
    if (a.vfo == MEMORYOPERATION) return RIGEINVAL;
    return mode_set(a, 0, R);
}

Integer set_split_freq(const Arguments& a, RIGREQUEST& R)
{
    return frequency_set(a[0], R.FREQSET);
}

Integer set_split_mode(const Arguments& a, RIGREQUEST& R)
{
    return mode_set(a, 0, R);
}

// A memory channel written as the memory datafile screen stores a record:
// CHANNEL FREQUENCY MODE [PASSBAND].
Integer set_channel(const Arguments& a, RIGREQUEST& R)
{
    if (!memory_digit(a[0], R.PARAM)) return RIGEINVAL;
    const Integer code = frequency_set(a[1], R.FREQSET);
    return code != RIGOK ? code : mode_set(a, 2, R);
}

Integer set_vfo(const Arguments& a, RIGREQUEST& R)
{
    Byte choice = RIGCURRVFO;
    if (!vfo_named(a[0], choice) || choice == RIGCURRVFO) return RIGEINVAL;
    R.PARAM = choice;
    return RIGOK;
}

// In split the radio receives on VFO A and transmits on VFO B, as F5 sets
// it up.
Integer set_split_vfo(const Arguments& a, RIGREQUEST& R)
{
    Byte vfo = RIGCURRVFO;
    const bool named = vfo_named(a[1], vfo);
    if (a[0] == "1" && named && vfo == VFOB) {
        R.PARAM = 1;
        return RIGOK;
    }
    // Split off: any VFO, and the library's plain "VFO", may come with it.
    return a[0] == "0" && (named || a[1] == "VFO") ? RIGOK : RIGEINVAL;
}

Integer set_mem(const Arguments& a, RIGREQUEST& R)
{
    return memory_digit(a[0], R.PARAM) ? RIGOK : RIGEINVAL;
}

// A tone of the tone table, in tenths of a hertz; of a tone that the table
// holds twice, the one of normal Q.
Integer set_ctcss_tone(const Arguments& a, RIGREQUEST& R)
{
    if (!TONEENC) return RIGENAVAIL;
    long tenths = 0;
    if (!whole_number(a[0], tenths, 4)) return RIGEINVAL;
    for (Integer number = 1; number <= TONECOUNT; ++number) {
        if (std::lround(TONETABLE[number] * 10.0) == tenths) {
            R.TONE = TONETABLE[number];
            R.PARAM = number >= FIRSTHIGHQTONE ? 1 : 0;
            return RIGOK;
        }
    }
    return RIGEINVAL;
}

// ------------------------------------------------------------------ the command table

// A query reads the radio's record; a question about the bridge itself (its
// state dump, its capabilities) does not, and is answered also while the
// program's start-up is still reading the radio.
enum class Kind { query, about, setting, change, quit };

struct Command {
    Char letter;  // 0: only the long name
    const char* name;
    Kind kind;
    std::size_t min_arguments, max_arguments;  // after a VFO named in front
    Integer (*answer)(const Arguments&, Records&);  // queries and settings
    Integer (*check)(const Arguments&, RIGREQUEST&);  // changes
    // Whether a VFO may be named in front of the arguments (the form the
    // protocol's VFO mode gives every command), or must be.
    enum { no_vfo, vfo_may_be_named, vfo_named_first } vfo = no_vfo;
};

constexpr Command commands[] = {
    {'f', "get_freq", Kind::query, 0, 0, get_freq, nullptr, Command::vfo_may_be_named},
    {'m', "get_mode", Kind::query, 0, 0, get_mode, nullptr, Command::vfo_may_be_named},
    {'v', "get_vfo", Kind::query, 0, 0, get_vfo, nullptr},
    {'s', "get_split_vfo", Kind::query, 0, 0, get_split_vfo, nullptr},
    {'i', "get_split_freq", Kind::query, 0, 0, get_split_freq, nullptr},
    {'x', "get_split_mode", Kind::query, 0, 0, get_split_mode, nullptr},
    {'t', "get_ptt", Kind::query, 0, 0, get_ptt, nullptr},
    {'e', "get_mem", Kind::query, 0, 0, get_mem, nullptr},
    {'h', "get_channel", Kind::query, 1, 2, get_channel, nullptr},
    {'c', "get_ctcss_tone", Kind::query, 0, 0, get_ctcss_tone, nullptr},
    {0, "get_vfo_info", Kind::query, 0, 0, get_vfo_info, nullptr, Command::vfo_named_first},
    {0, "chk_vfo", Kind::about, 0, 0, chk_vfo, nullptr},
    {0, "get_powerstat", Kind::about, 0, 0, get_powerstat, nullptr},
    {0, "dump_state", Kind::about, 0, 0, dump_state, nullptr},
    {'1', "dump_caps", Kind::about, 0, 0, dump_caps, nullptr},
    {0, "get_lock_mode", Kind::about, 0, 0, get_lock_mode, nullptr},
    {0, "set_vfo_opt", Kind::setting, 1, 1, set_vfo_opt, nullptr},
    {'T', "set_ptt", Kind::setting, 1, 1, set_ptt, nullptr},
    {'F', "set_freq", Kind::change, 1, 1, nullptr, set_freq, Command::vfo_may_be_named},
    {'M', "set_mode", Kind::change, 1, 2, nullptr, set_mode, Command::vfo_may_be_named},
    {'V', "set_vfo", Kind::change, 1, 1, nullptr, set_vfo},
    {'S', "set_split_vfo", Kind::change, 2, 2, nullptr, set_split_vfo},
    {'I', "set_split_freq", Kind::change, 1, 1, nullptr, set_split_freq},
    {'X', "set_split_mode", Kind::change, 1, 2, nullptr, set_split_mode},
    {'E', "set_mem", Kind::change, 1, 1, nullptr, set_mem},
    {'H', "set_channel", Kind::change, 3, 4, nullptr, set_channel},
    {'C', "set_ctcss_tone", Kind::change, 1, 1, nullptr, set_ctcss_tone},
    {'q', "quit", Kind::quit, 0, 0, nullptr, nullptr},
    {'Q', "quit", Kind::quit, 0, 0, nullptr, nullptr},
};

const Command* find_command(std::string_view word)
{
    for (const Command& c : commands) {
        if (word.size() == 1 && c.letter && word[0] == static_cast<char>(c.letter)) return &c;
        if (word.size() > 1 && word[0] == '\\' && word.substr(1) == c.name) return &c;
    }
    return nullptr;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Printable text and blanks only: a line with any other byte is refused whole.
bool printable(std::string_view text)
{
    for (const char c : text)
        if (!blank(c) && (c < 0x21 || c > 0x7E)) return false;
    return true;
}

// The extended-reply prefixes and the separator each asks for.
Char separator_of(char prefix)
{
    switch (prefix) {
    case '+': return '\n';
    case ';':
    case '|':
    case ',': return static_cast<Char>(prefix);
    default: return 0;
    }
}

void add_header(Char separator, const PString<80>& header, RIGREPLY& out)
{
    out.ADD(header.view());
    out.ADD(std::string_view(reinterpret_cast<const char*>(&separator), 1));
}

void add_report(Integer code, RIGREPLY& out)
{
    out.ADD("RPRT ");
    out.ADD(WHOLETEXT(code).view());
    out.ADD("\n");
}

// A report alone, behind the header in an extended reply.
void report(Char separator, const PString<80>& header, Integer code, RIGREPLY& out)
{
    if (separator) add_header(separator, header, out);
    add_report(code, out);
}

}  // namespace

Byte RIGVFOOF(const STRING86& RECORD)
{
    const Byte flags = RECORD[FLAGBYTE];
    if (flags & MEMRECALLBIT) return MEMORYOPERATION;
    return flags & VFOBBIT ? VFOB : VFOA;
}

Byte RIGVFO()
{
    return RIGVFOOF(RIGPICTURE);
}

Integer RIGCHANNELOF(Integer BLOCK)
{
    if (BLOCK == OPERATINGBLOCK) {
        const Byte VFO = RIGVFO();
        if (VFO != MEMORYOPERATION) return VFO;
        const Byte memory = RIGPICTURE[MEMORYNUMBER];
        return RIGMEMORYNUMBER(memory) ? static_cast<Integer>(RIGCHANNELMEMORY + memory) : -1;
    }
    if (BLOCK == VFOABLOCK) return 0;
    if (BLOCK == VFOBBLOCK) return 1;
    return static_cast<Integer>(RIGCHANNELMEMORY + (BLOCK - MEMORYBLOCK(0)) / 6);
}

Byte RIGTXVFO()
{
    return (RIGPICTURE[FLAGBYTE] & SPLITBIT) && RIGVFO() == VFOB ? VFOA : VFOB;
}

bool RIGWEBREQUEST(const PString<RIGLINELENGTH>& LINE)
{
    static constexpr std::array<std::string_view, 9> methods{"GET", "POST", "PUT", "HEAD", "DELETE", "OPTIONS", "PATCH", "CONNECT", "TRACE"};
    std::string_view text = LINE.view();
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    return std::any_of(methods.begin(), methods.end(), [text](std::string_view method) {
        return text.size() > method.size() + 1 && text.substr(0, method.size()) == method && text[method.size()] == ' ' &&
               !blank(text[method.size() + 1]);
    });
}

RIGACTION RIGCOMMAND(const PString<RIGLINELENGTH>& LINE, RIGREQUEST& REQUEST, RIGREPLY& REPLY)
{
    REQUEST = {};
    REPLY.LENGTH = 0;
    std::string_view text = LINE.view();
    while (!text.empty() && (blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    if (text.empty()) return RIGACTION::ANSWERED;
    if (!printable(text)) {
        report(0, {}, RIGEINVAL, REPLY);
        return RIGACTION::ANSWERED;
    }
    const Char separator = separator_of(text.front());
    if (separator) text.remove_prefix(1);

    Arguments arguments;
    std::string_view word;
    bool too_many = false;
    while (!text.empty()) {
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        std::size_t end = 0;
        while (end < text.size() && !blank(text[end])) ++end;
        if (end == 0) break;
        if (word.empty())
            word = text.substr(0, end);
        else if (arguments.count < max_arguments)
            arguments.items[arguments.count++] = text.substr(0, end);
        else
            too_many = true;
        text.remove_prefix(end);
    }

    const Command* command = find_command(word);
    // The command's long name, or the word as it came when it names none.
    PString<80> header = command ? std::string_view(command->name) : word;
    header += ":";
    for (std::size_t i = 0; i < arguments.count; ++i) {
        header += " ";
        header += arguments[i];
    }
    if (!command) {
        report(separator, header, RIGENIMPL, REPLY);
        return RIGACTION::ANSWERED;
    }
    if (command->kind == Kind::quit) {
        report(separator, header, RIGOK, REPLY);
        return RIGACTION::QUIT;
    }
    if (command->vfo != Command::no_vfo && arguments.count > 0 && vfo_named(arguments[0], arguments.vfo)) {
        std::copy(arguments.items.begin() + 1, arguments.items.end(), arguments.items.begin());
        --arguments.count;
    } else if (command->vfo == Command::vfo_named_first) {
        too_many = true;  // not the VFO the command needs first
    }
    if (too_many || arguments.count < command->min_arguments || arguments.count > command->max_arguments) {
        report(separator, header, RIGEINVAL, REPLY);
        return RIGACTION::ANSWERED;
    }
    // The radio's record is still being read for the first time.
    if (RIGSTARTING && !CATFAILURE && (command->kind == Kind::query || command->kind == Kind::change)) return RIGACTION::LATER;

    if (command->kind == Kind::change) {
        const Integer code = command->check(arguments, REQUEST);
        if (code != RIGOK) {
            REQUEST = {};
            report(separator, header, code, REPLY);
            return RIGACTION::ANSWERED;
        }
        REQUEST.KIND = command->letter;
        REQUEST.VFO = arguments.vfo;
        REQUEST.SEPARATOR = separator;
        REQUEST.HEADER = header;
        return RIGACTION::CHANGE;
    }

    // A query's values; a failed one answers with its report alone, and a
    // setting with its report, as a change does.
    if (command->kind == Kind::query) RIGASKED = true;
    if (separator) add_header(separator, header, REPLY);
    const std::size_t values_start = REPLY.LENGTH;
    Records records(REPLY, separator);
    const Integer code = command->answer(arguments, records);
    if (code != RIGOK) REPLY.LENGTH = values_start;
    if (code != RIGOK || separator || command->kind == Kind::setting) add_report(code, REPLY);
    return RIGACTION::ANSWERED;
}

void RIGREPORT(const RIGREQUEST& REQUEST, Integer CODE, RIGREPLY& REPLY)
{
    report(REQUEST.SEPARATOR, REQUEST.HEADER, CODE, REPLY);
}
