#include "modules/kovautil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "pc/pc.h"

namespace {

// The decimal value of a text of at most 9 digits, leading blanks skipped; 0
// when the text is not a whole number.
long whole_value(const PString<255>& text)
{
    int i = 1;
    while (i <= text.length() && text[i] == ' ') ++i;
    if (i > text.length() || text.length() - i >= 9) return 0;
    long value = 0;
    for (; i <= text.length(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

Integer decimal_value(const PString<255>& text)
{
    return static_cast<Integer>(whole_value(text));
}

// The field in COLUMN of a record line, as far as the line reaches.
template <std::size_t N>
PString<N> field(const PString<N>& LINE, const RECORDCOLUMN& COLUMN)
{
    return LINE.copy(COLUMN.FIRST, COLUMN.WIDTH);
}

// The character in a one-character COLUMN of a record line; a blank past
// its end.
template <std::size_t N>
Char letter(const PString<N>& LINE, const RECORDCOLUMN& COLUMN)
{
    return LINE.length() >= COLUMN.FIRST ? LINE[COLUMN.FIRST] : ' ';
}

// A frequency in units of 10 Hz as MHz, for the band check's comparisons.
constexpr Real in_mhz(long tens_of_hz)
{
    return static_cast<Real>(tens_of_hz) / 100000.0;
}

}  // namespace

// ------------------------------------------------------------------ conversions

PString<255> MULTSTRING(Integer MULT, Char CH)
{
    PString<255> result;
    for (int i = 0; i < MULT && result.length() < 255; ++i) result += CH;
    return result;
}

PString<20> WHOLETEXT(long VALUE)
{
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, VALUE).ptr;
    return std::string_view(digits, static_cast<std::size_t>(end - digits));
}

PString<10> ZEROFILLED(long VALUE, Integer WIDTH)
{
    const PString<20> digits = WHOLETEXT(VALUE);
    return MULTSTRING(static_cast<Integer>(WIDTH - digits.length()), '0') + digits;
}

PString<32> DECIMALTEXT(Real VALUE, Integer DECIMALS)
{
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, VALUE, std::chars_format::fixed, DECIMALS);
    return std::string_view(digits, error == std::errc{} ? static_cast<std::size_t>(end - digits) : 0);
}

PString<8> MAKEFREQINT(Real FREQ)
{
    return ZEROFILLED(std::lround(FREQ), 8);
}

PString<10> MAKELSDMSD(PString<255> FREQINT, Integer N)
{
    PString<10> result;
    for (int i = N; i >= 0; --i)
        if (i % 2 == 1) result += FREQINT.copy(i, 2);
    return result;
}

PString<10> FREQPARM(PString<255> LSDFREQ, Integer N)
{
    PString<10> result;
    for (int i = 1; i <= N; ++i)
        if (i % 2 == 1) result += TRANSLATE(static_cast<Byte>(decimal_value(LSDFREQ.copy(i, 2))));
    return result;
}

Char TRANSLATE(Byte BCDIN)
{
    return static_cast<Char>((BCDIN / 10) * 16 + BCDIN % 10);
}

Integer BCDTOINT(Byte B)
{
    const int high = B >> 4;
    const int low = B & 0x0F;
    if (high > 9 || low > 9) return 0;
    PString<255> digits = DECDIGITS.copy(high + 1, 1);
    digits += DECDIGITS.copy(low + 1, 1);
    return decimal_value(digits);
}

long BCDFREQ(STRING86 REC, Integer POS)
{
    long tens_of_hz = 0;
    for (Integer p = POS; p <= POS + 3; ++p) tens_of_hz = tens_of_hz * 100 + BCDTOINT(REC[p]);
    return tens_of_hz;
}

STRING86 FIFO(STRING86 BLOCK)
{
    STRING86 result;
    for (int i = BLOCK.length(); i >= 1; --i) result += BLOCK[i];
    return result;
}

STRING5 BUILDCOMMAND(Byte PARAM, Byte INSTRUCTION)
{
    STRING5 command = NUL3STRING;
    command += PARAM;
    command += INSTRUCTION;
    return command;
}

STRING5 SELECTCOMMAND(Byte CHOICE)
{
    return BUILDCOMMAND(CHOICE, SELECTINSTRUCTION);
}

STRING5 FREQCOMMAND(PString<10> FREQSET)
{
    STRING5 command = FREQSET.copy(1, 4);
    command += FREQINSTRUCTION;
    return command;
}

STRING5 MEMORYCOMMAND(Byte CHANNEL)
{
    return BUILDCOMMAND(CHANNEL, SETTINGINSTRUCTION);
}

STRING5 MODECOMMAND(Byte PARAM)
{
    return BUILDCOMMAND(PARAM, SETTINGINSTRUCTION);
}

// ------------------------------------------------------------------ datafile records

MEMRECORD CUTMEMRECORD(PString<DATALINELENGTH> LINE)
{
    MEMRECORD record;
    record.FREQSTRING = field(LINE, FREQCOLUMN);
    record.TONE = field(LINE, TONECOLUMN);
    record.MODE = letter(LINE, MODECOLUMN);
    record.DISPFREQ = field(LINE, DISPFREQCOLUMN);
    record.DESC = field(LINE, MEMDESCCOLUMN);
    return record;
}

PString<70> DATENTRY(PString<DATALINELENGTH> LINE)
{
    return LINE + MULTSTRING(static_cast<Integer>(70 - LINE.length()), ' ');
}

DATRECORD CUTDATRECORD(PString<70> ENTRY)
{
    DATRECORD record;
    record.FREQSTRING = field(ENTRY, FREQCOLUMN);
    record.MODE = letter(ENTRY, MODECOLUMN);
    record.DISPFREQ = field(ENTRY, DISPFREQCOLUMN);
    record.OFFSET = letter(ENTRY, OFFSETCOLUMN);
    record.DESC = field(ENTRY, DATDESCCOLUMN);
    return record;
}

bool EMPTYDATRECORD(const DATRECORD& RECORD)
{
    return RECORD.FREQSTRING == "        ";
}

Real REPEATEROFFSET(Real RECEIVE)
{
    for (const REPEATERSUBBAND& s : REPEATERPLAN)
        if (RECEIVE >= static_cast<Real>(s.LOWEST) && RECEIVE <= static_cast<Real>(s.HIGHEST))
            return static_cast<Real>(std::labs(s.INPUTOFFSET));
    return 0;
}

bool MODEPARAM(Char LETTER, Byte& PARAM)
{
    for (Byte code = 0; code < MODECOUNT; ++code) {
        if (LETTER == MODENAMES[code].LETTER) {
            PARAM = static_cast<Byte>(SETMODEBASE + code);
            return true;
        }
    }
    return false;
}

Real FIELDFREQ(PString<10> FREQSTRING)
{
    // Each of the eight digits is sent as it stands: a blank among them
    // would reach the radio as a 0 where the display shows a digit.
    if (FREQSTRING.length() != 8) return 0;
    for (int i = 1; i <= 8; ++i)
        if (FREQSTRING[i] < '0' || FREQSTRING[i] > '9') return 0;
    return static_cast<Real>(whole_value(FREQSTRING)) / 100000.0;
}

void SKIPHEADER(pc::TextFile& DATAFILE)
{
    for (Integer line = 1; line <= DATAHEADERLINES; ++line) DATAFILELINE(DATAFILE);
}

void READDATALINE(pc::TextFile& DATAFILE)
{
    Y767MEMFILEPARAMS = DATAFILELINE(DATAFILE);
}

PString<DATALINELENGTH> DATAFILELINE(pc::TextFile& DATAFILE)
{
    char line[DATALINELENGTH];
    const std::size_t length = DATAFILE.read_line(line, sizeof line);
    return std::string_view(line, length);
}

// ------------------------------------------------------------------ numbers typed by the operator

PString<255> TRIMBLANKS(PString<255> TEXT)
{
    int first = 1;
    int last = TEXT.length();
    while (first <= last && TEXT[first] == ' ') ++first;
    while (last >= first && TEXT[last] == ' ') --last;
    return TEXT.copy(first, last - first + 1);
}

bool PLAINDECIMAL(PString<255> TEXT)
{
    int digits = 0;
    int points = 0;
    for (int i = 1; i <= TEXT.length(); ++i) {
        if (TEXT[i] >= '0' && TEXT[i] <= '9')
            ++digits;
        else if (TEXT[i] == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

Real DECIMALVALUE(PString<255> TEXT)
{
    if (!PLAINDECIMAL(TEXT)) return 0.0;
    const std::string_view text = TEXT.view();
    Real value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

PString<255> DROPLEADINGZEROS(PString<255> TEXT)
{
    int first = 1;
    while (first < TEXT.length() && TEXT[first] == '0') ++first;
    return TEXT.copy(first, TEXT.length() - first + 1);
}

PString<8> ALIGNEDDIGITS(PString<255>& TEXT, Integer WHOLEPLACES, Integer LENGTH)
{
    Integer POINTPOS = static_cast<Integer>(TEXT.length() + 1);
    for (Integer i = 1; i <= TEXT.length(); ++i) {
        if (TEXT[i] != '.') continue;
        POINTPOS = i;
        TEXT = TEXT.copy(1, i - 1) + TEXT.copy(i + 1, TEXT.length() - i);
        break;
    }
    return (MULTSTRING(static_cast<Integer>(WHOLEPLACES + 1 - POINTPOS), '0') + TEXT + MULTSTRING(8, '0')).copy(1, LENGTH);
}

// ------------------------------------------------------------------ CTCSS tones

const RangedArray<Real, 1, TONECOUNT> TONETABLE{{
    67.0,  71.9,  77.0,  82.5,  88.5,  94.8,  100.0, 103.5, 107.2, 110.9, 114.8, 118.8, 123.0, 127.3,
    131.8, 136.5, 141.3, 146.2, 151.4, 156.7, 162.2, 167.9, 173.8, 179.9, 186.2, 192.8, 203.5, 210.7,
    218.1, 225.7, 233.6, 241.8, 250.3, 67.0,  71.9,  74.7,  77.0,  79.7,  82.5,  85.4,  88.5,  91.5,
}};

Real TONEFREQUENCY(Byte CODE)
{
    if (CODE < 63 - TONECOUNT || CODE > 62) return 0.0;
    return TONETABLE[63 - CODE];
}

Integer TONENUMBER(PString<255> TEXT)
{
    if (TEXT.length() < 2) return 0;
    const Char tens = TEXT[1];
    const Char units = TEXT[2];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') return 0;
    const Integer number = static_cast<Integer>((tens - '0') * 10 + (units - '0'));
    return number <= TONECOUNT ? number : 0;
}

// ------------------------------------------------------------------ band limits

BANDSETTINGS BUILTINBANDS()
{
    return {MARS, MODULE6, MODULE2, MODULE70A, MODULE70B};
}

bool WITHINBANDS(Real FREQTUNE, const BANDSETTINGS& SETTINGS)
{
    const Real F = FREQTUNE;
    if (F < in_mhz(std::begin(TUNINGRANGES)->LOWEST) || F > in_mhz(std::rbegin(TUNINGRANGES)->HIGHEST)) return false;
    const TUNINGRANGE* below = nullptr;
    for (const TUNINGRANGE& range : TUNINGRANGES) {
        // In the gap between two ranges that do not meet; MARS opens those above 50 MHz.
        const bool in_gap = below && F > in_mhz(below->HIGHEST) && F < in_mhz(range.LOWEST);
        if (in_gap && !(SETTINGS.MARS && below->HIGHEST >= MARSLOWEST)) return false;
        // Where the range's band module is needed; MARS needs none.
        const bool needs_module = range.MODULE && F > in_mhz(range.NEEDEDABOVE) && F < in_mhz(range.NEEDEDBELOW);
        if (needs_module && !SETTINGS.MARS && !(SETTINGS.*range.MODULE)) return false;
        below = &range;
    }
    return true;
}

void CHECKFREQ(Real FREQTUNE)
{
    FREQERRORFLAG = false;
    if (!WITHINBANDS(FREQTUNE, BUILTINBANDS())) FREQENTRYERROR();
}

void FREQENTRYERROR()
{
    FREQERRORFLAG = true;
    ERRORALARM(FREQERR, 58, 8);
}

void BANDPLAN()
{
    struct BandRow {
        Integer row;
        Integer left_column;
        const char* left;
        Integer right_column;
        const char* right;
    };
    static constexpr BandRow rows[] = {
        {7, 10, "160 Meters      1.800 -   1.850 MHz.", 52, "1.850 -   2.000 MHz."},
        {8, 11, "80 Meters      3.525 -   3.750 MHz.", 52, "3.775 -   4.000 MHz."},
        {9, 11, "40 Meters      7.025 -   7.150 MHz.", 52, "7.150 -   7.300 MHz."},
        {10, 11, "30 Meters     10.100 -  10.150 MHz.", 51, "CW/RTTY only-100 Watts."},
        {11, 11, "20 Meters     14.025 -  14.150 MHz.", 51, "14.175 -  14.350 MHz."},
        {12, 11, "17 Meters     18.068 -  18.110 MHz.", 51, "18.110 -  18.168 MHz."},
        {13, 11, "15 Meters     21.025 -  21.200 MHz.", 51, "21.225 -  21.450 MHz."},
        {14, 11, "12 Meters     24.890 -  24.930 MHz.", 51, "24.930 -  24.990 MHz."},
        {15, 11, "10 Meters     28.000 -  28.300 MHz.", 51, "28.300 -  29.970 MHz."},
        {16, 11, " 6 Meters     50.000 -  54.000 MHz.", 50, "Use Repeater Directory."},
        {17, 11, " 2 Meters    144.000 - 148.000 MHz.", 50, "Use Repeater Directory."},
        {18, 11, "70 Cm.       420.000 - 450.000 MHz.", 50, "Use Repeater Directory."},
    };
    pc::go_to_xy(5, 5);
    pc::write("Advanced Class Band");
    pc::go_to_xy(27, 5);
    pc::write("CW Band Edge Limits");
    pc::go_to_xy(50, 5);
    pc::write("Phone Band Edge Limits");
    SCREENWRITE(MULTSTRING(70, static_cast<Char>(196)), 6, 11, SBA);
    COLOURS(RFG, DBG);
    for (const BandRow& r : rows) {
        pc::go_to_xy(r.left_column, r.row);
        pc::write(r.left);
        pc::go_to_xy(r.right_column, r.row);
        pc::write(r.right);
    }
}

// ------------------------------------------------------------------ alarms, keys, direct writes

void BEEP(Integer PITCH)
{
    pc::sound(PITCH);
    pc::delay_ms(30);
    pc::no_sound();
}

void WARBLE(Integer HIFREQ, Integer LOFREQ)
{
    pc::sound(HIFREQ);
    pc::delay_ms(50);
    pc::sound(LOFREQ);
    pc::delay_ms(50);
    pc::no_sound();
}

void ERRORALARM(STRING86 ERRORSTR, Integer COL, Integer ROW)
{
    COLOURS(EFG, EBG);
    if (COL != 0) {
        SCREENWRITE(ERRORSTR, static_cast<Byte>(COL), static_cast<Byte>(ROW), 207);
        WARBLE(1000, 800);
        pc::delay_ms(1500);
        COLOURS(DFG, DBG);
        SCREENWRITE(MULTSTRING(17, ' '), static_cast<Byte>(COL), static_cast<Byte>(ROW), 0);
        return;
    }
    COLOURS(DFG, DBG);
    pc::clear_window();
    const int LC = 41 - ERRORSTR.length() / 2;
    COLOURS(EFG, EBG);
    pc::go_to_xy(LC, ROW);
    pc::write(ERRORSTR.view());
    COLOURS(DFG, DBG);
}

void COLOURS(Integer FOREGROUND, Integer BACKGROUND)
{
    pc::text_color(FOREGROUND);
    pc::text_background(BACKGROUND);
}

bool KEYWAITING()
{
    if (pc::key_typed()) return true;
    if (KEYWAITPROC) KEYWAITPROC();
    return false;
}

void AWAITKEY()
{
    if (!KEYWAITPROC) return;  // the read waits by itself
    while (!KEYWAITING()) {
    }
}

void GETKEY(Char& KEY)
{
    AWAITKEY();
    KEY = pc::read_key();
    if (KEY == 27 && pc::key_pressed()) KEY = pc::read_key();
}

Char UPCASE(Char KEY)
{
    return KEY >= 'a' && KEY <= 'z' ? static_cast<Char>(KEY - 'a' + 'A') : KEY;
}

Char GETCHOICE(STRING86 KEYS)
{
    for (;;) {
        Char KEY = 0;
        GETKEY(KEY);
        KEY = UPCASE(KEY);
        for (int i = 1; i <= KEYS.length(); ++i)
            if (KEYS[i] == KEY) return KEY;
    }
}

void WAITKEY()
{
    pc::sound(2000);
    pc::delay_ms(100);
    pc::no_sound();
    while (!KEYWAITING()) {
    }
}

PString<255> READLINE(Integer MAXLENGTH)
{
    char line[255];
    const std::size_t length = pc::read_line(line, static_cast<std::size_t>(std::clamp<Integer>(MAXLENGTH, 0, 255)), AWAITKEY);
    return PString<255>(std::string_view(line, length));
}

Word VIDEOSEGMENT()
{
    return pc::peek_byte(0x0040, 0x0049) == 7 ? 0xB000 : 0xB800;
}

std::uint32_t BIOSTICKS()
{
    std::uint32_t ticks = 0;
    for (Word i = 4; i-- > 0;) ticks = ticks << 8 | pc::peek_byte(0x0040, static_cast<Word>(0x006C + i));
    return ticks;
}

void SCREENWRITE(STRING86 S, Byte COL, Byte ROW, Integer ATTR)
{
    const Word attribute = static_cast<Word>((ATTR & 0xFF) << 8);
    for (int i = 1; i <= S.length(); ++i) {
        const auto offset = static_cast<Word>((ROW - 1) * 160 + (COL + i - 2) * 2);
        pc::poke_word(SCREENSEG, offset, static_cast<Word>(attribute | S[i]));
    }
}

void WRITEHEX(Byte B)
{
    pc::write_char(HEXDIGITS[B / 16 + 1]);
    pc::write_char(HEXDIGITS[B % 16 + 1]);
}
