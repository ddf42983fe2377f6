#include "modules/kovautil.h"

#include <algorithm>
#include <charconv>

#include "modules/kovadisp.h"
#include "pc/pc.h"

namespace {

// The decimal value of a text of digits, leading blanks skipped; 0 when the
// text is not a whole number.
Integer decimal_value(const PString<255>& text)
{
    int i = 1;
    while (i <= text.length() && text[i] == ' ') ++i;
    if (i > text.length()) return 0;
    int value = 0;
    for (; i <= text.length(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return static_cast<Integer>(value);
}

}  // namespace

// ------------------------------------------------------------------ conversions

PString<255> MULTSTRING(Integer MULT, Char CH)
{
    PString<255> result;
    for (int i = 0; i < MULT && result.length() < 255; ++i) result += CH;
    return result;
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

STRING5 FREQCOMMAND(PString<10> FREQSET)
{
    STRING5 command = FREQSET.copy(1, 4);
    command += static_cast<Char>(0x08);
    return command;
}

bool FREQFROMTEXT(PString<10>& FREQSTRING, Real& FREQTUNE)
{
    int first = 1;
    int last = FREQSTRING.length();
    while (first <= last && FREQSTRING[first] == ' ') ++first;
    while (last >= first && FREQSTRING[last] == ' ') --last;
    FREQSTRING = FREQSTRING.copy(first, last - first + 1);
    FREQTUNE = 0.0;
    if (FREQSTRING.empty()) return true;
    int digits = 0;
    int points = 0;
    for (int i = 1; i <= FREQSTRING.length(); ++i) {
        if (FREQSTRING[i] >= '0' && FREQSTRING[i] <= '9')
            ++digits;
        else if (FREQSTRING[i] == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1) return false;
    // The nearest real to the decimal text, the same form the band limits
    // are written in, so a frequency typed at a limit compares equal to it.
    const std::string_view text = FREQSTRING.view();
    std::from_chars(text.data(), text.data() + text.size(), FREQTUNE);
    return true;
}

PString<8> MAKEFREQINT(PString<10>& FREQSTRING)
{
    while (!FREQSTRING.empty() && FREQSTRING[1] == '0') FREQSTRING = FREQSTRING.copy(2, FREQSTRING.length() - 1);
    Integer DOTPOS = static_cast<Integer>(FREQSTRING.length() + 1);
    for (int i = 1; i <= FREQSTRING.length(); ++i) {
        if (FREQSTRING[i] == '.') {
            DOTPOS = static_cast<Integer>(i);
            FREQSTRING = FREQSTRING.copy(1, i - 1) + FREQSTRING.copy(i + 1, FREQSTRING.length() - i);
            break;
        }
    }
    return MULTSTRING(static_cast<Integer>(4 - DOTPOS), '0') + FREQSTRING + MULTSTRING(8, '0');
}

// ------------------------------------------------------------------ band limits

void CHECKFREQ(Real FREQTUNE)
{
    const Real F = FREQTUNE;
    FREQERRORFLAG = false;
    if (F < 0.1) FREQENTRYERROR();
    if (F > 29.99999 && F < 50.0) FREQENTRYERROR();
    if (!MARS) {
        if (F > 50.0 && F < 53.99999 && !MODULE6) FREQENTRYERROR();
        if (F > 54.0 && F < 144.0) FREQENTRYERROR();
        if (F > 144.0 && F < 147.9999 && !MODULE2) FREQENTRYERROR();
        if (F > 148.0 && F < 439.99999 && !MODULE70A) FREQENTRYERROR();
        if (!FREQERRORFLAG && F > 148.0 && F < 449.99999 && !MODULE70B) FREQENTRYERROR();
    }
    if (F > 450.0) FREQENTRYERROR();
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
    DRAWLINE("H", 6, 75, 11, 11, SBA, static_cast<Char>(196));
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

void GETKEY(Char& KEY)
{
    KEY = pc::read_key();
    if (KEY == 27 && pc::key_pressed()) KEY = pc::read_key();
}

void WAITKEY()
{
    pc::sound(2000);
    pc::delay_ms(100);
    pc::no_sound();
    while (!pc::key_pressed()) {
    }
}

PString<255> READLINE(Integer MAXLENGTH)
{
    char line[255];
    const std::size_t length = pc::read_line(line, static_cast<std::size_t>(std::clamp<Integer>(MAXLENGTH, 0, 255)));
    return PString<255>(std::string_view(line, length));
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
