// The utility module: frequency text and BCD conversions, the band check with
// its in-place alarm, the speaker sounds, key input and direct screen writes,
// on a headless machine with the virtual clock.
#include "modules/kovautil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "tests/support/headless_pc.h"
#include "tests/support/system_state.h"

namespace {

// The length comes with the view, so zero bytes inside a command survive the copy and take part in
// the comparison.
std::string bytes_of(std::string_view text) { return std::string(text); }

// The tone switches since start_us, as (milliseconds after start_us, Hz).
using Tones = std::vector<std::pair<std::int64_t, int>>;
// The log holds the whole run of the machine, so earlier switches are filtered out by time. A
// switch at exactly start_us counts. The division drops fractions: one 30,999 us after the start
// is listed as 30 ms.
Tones tones_since(test::HeadlessPc& pc, std::int64_t start_us)
{
    Tones tones;
    for (const pc::ToneSwitch& t : pc.machine().speaker.log())
        if (t.time_us >= start_us) tones.emplace_back((t.time_us - start_us) / 1000, t.frequency_hz);
    return tones;
}

test::PcOptions without_peers(bool monochrome = false)
{
    test::PcOptions options;
    options.com1 = test::Peer::nothing;
    options.monochrome = monochrome;
    return options;
}

// googletest builds a new fixture object for each test, so each one has its own HeadlessPc, and
// screen contents or waiting keys do not carry over.
class Util : public test::SystemTest {
protected:
    test::HeadlessPc pc{without_peers()};
};

// ------------------------------------------------------------------ conversions

TEST_F(Util, FrequencyDigitsBecomeTheFourBytesOfTheSetFrequencyCommand)
{
    struct Case {
        const char* freqint;
        const char* lsdfreq;
        std::string freqset;
    };
    // The digits are taken in pairs and the pairs turned round: 14 50 30 75 becomes 75 30 50 14,
    // then one BCD byte per pair. Strings with zero bytes need an explicit length, since the
    // conversion from a plain literal would stop at the first zero.
    const Case cases[] = {
        {"14503075", "75305014", "\x75\x30\x50\x14"},  // 145.03075 MHz
        {"00710000", "00007100", std::string("\x00\x00\x71\x00", 4)},  // 7.1 MHz
        {"44000000", "00000044", std::string("\x00\x00\x00\x44", 4)},  // 440 MHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freqint);
        const PString<10> lsd = MAKELSDMSD(c.freqint, 8);
        EXPECT_EQ(bytes_of(lsd.view()), c.lsdfreq);
        EXPECT_EQ(bytes_of(FREQPARM(lsd, 8).view()), c.freqset);
        // The instruction 08h comes after the four parameter bytes, which makes the command five
        // bytes long.
        EXPECT_EQ(bytes_of(FREQCOMMAND(FREQPARM(lsd, 8)).view()), c.freqset + "\x08");
    }
}

TEST_F(Util, AFrequencyInTensOfHertzBecomesEightDigits)
{
    struct Case {
        Real freq;
        const char* freqint;
    };
    // The number counts units of 10 Hz, so 2952000 is 29.52 MHz. Shorter numbers are filled with
    // zeros on the left, because the later steps take the digits in pairs by position.
    const Case cases[] = {
        {14634000, "14634000"}, {2952000, "02952000"}, {705000, "00705000"}, {1, "00000001"}, {0, "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freqint);
        EXPECT_EQ(bytes_of(MAKEFREQINT(c.freq).view()), c.freqint);
    }
    // The whole chain to the command: 146.34 MHz, a repeater input.
    EXPECT_EQ(bytes_of(FREQCOMMAND(FREQPARM(MAKELSDMSD(MAKEFREQINT(14634000), 8), 8)).view()), std::string("\x00\x40\x63\x14\x08", 5));
}

TEST_F(Util, BuiltCommandsAreThreeZeroBytesTheParameterAndTheInstruction)
{
    // The explicit length of 5 keeps the leading zeros in the expected text. A parameter of 0
    // still takes its place, so the instruction stays in fifth position.
    EXPECT_EQ(bytes_of(BUILDCOMMAND(0x02, 0x09).view()), std::string("\x00\x00\x00\x02\x09", 5));
    EXPECT_EQ(bytes_of(BUILDCOMMAND(0x00, 0x09).view()), std::string("\x00\x00\x00\x00\x09", 5));
    // The named builders, as the radio reads them.
    const std::pair<STRING5, std::string> named[] = {
        {SELECTCOMMAND(VFOB), std::string("\x00\x00\x00\x01\x09", 5)},
        {MEMORYCOMMAND(7), std::string("\x00\x00\x00\x07\x0A", 5)},
        {MODECOMMAND(0x14), std::string("\x00\x00\x00\x14\x0A", 5)},  // FM
    };
    for (const auto& [command, bytes] : named) EXPECT_EQ(bytes_of(command.view()), bytes);
}

TEST_F(Util, PairsThatAreNotANumberPackToZero)
{
    struct Case {
        const char* pair;
        Char byte;
    };
    const Case cases[] = {
        {"75", 0x75}, {" 5", 0x05}, {"5 ", 0x00}, {"AB", 0x00}, {"7A", 0x00}, {"  ", 0x00}, {"9", 0x09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        // A pair gives one byte even when it is no number, so the bytes after it would keep their
        // places. A blank before the digit counts as zero, while a blank after it spoils the pair:
        // " 5" gives 05h and "5 " gives 00h. The lone "9" is shorter than the length passed and
        // reads as 09h.
        const PString<10> packed = FREQPARM(c.pair, 2);
        // The check has to stop the test here, as the next line reads position 1.
        ASSERT_EQ(packed.length(), 1);
        EXPECT_EQ(packed[1], c.byte);
    }
}

TEST_F(Util, PairResultsStopAtTenCharacters)
{
    // Fourteen digits turned round by pairs would be 34129078563412; the result keeps the first
    // ten characters of that.
    EXPECT_EQ(bytes_of(MAKELSDMSD("12345678901234", 14).view()), "3412907856");
    // Thirty digits are fifteen pairs and would pack into fifteen bytes, of which ten are kept.
    EXPECT_EQ(FREQPARM(MULTSTRING(30, '1'), 30).length(), 10);
}

TEST_F(Util, PackedBcdRoundTripsAndABadNibbleReadsAsZero)
{
    for (int v = 0; v <= 99; ++v) {
        SCOPED_TRACE(v);
        // The tens go into the high nibble and the units into the low one: 75 becomes 7 * 16 + 5,
        // which is 75h.
        EXPECT_EQ(TRANSLATE(static_cast<Byte>(v)), (v / 10) << 4 | v % 10);
        EXPECT_EQ(BCDTOINT(TRANSLATE(static_cast<Byte>(v))), v);
    }
    struct Case {
        Byte b;
        Integer value;
    };
    // The flag bits decode to non-zero values when set.
    const Case cases[] = {
        {0x75, 75}, {0x10, 10}, {0x7A, 0}, {0xA7, 0}, {0xFF, 0}, {0x01, 1}, {0x02, 2}, {0x04, 4},
        {0x08, 8},  {0x20, 20}, {0x40, 40}, {0x80, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.b));
        // One nibble above 9 voids the whole byte: 7Ah gives 0, neither 70 nor 80. Single bits
        // such as 20h and 80h are valid BCD and give 20 and 80.
        EXPECT_EQ(BCDTOINT(c.b), c.value);
    }
}

TEST_F(Util, AStatusRecordFrequencyReadsItsFourPairsMostSignificantFirst)
{
    struct Case {
        std::string bytes;  // from position 3 on
        long tens_of_hz;
    };
    const Case cases[] = {
        {std::string("\x01\x42\x50\x00", 4), 1425000},
        {"\x14\x50\x30\x75", 14503075},
        {std::string("\x00\x00\x00\x01", 4), 1},
        {std::string("\x01\x4A\x50\x00", 4), 1005000},  // a nibble above 9: the pair reads 00
        {"\x99\x99\x99\x99", 99999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tens_of_hz);
        // The FFh bytes around the field stand for its neighbours in the record. A read starting
        // one position off would take one of them in as a pair, and the result would differ. From
        // position 3, the pairs 01 42 50 00 make 1425000, which is 14.25 MHz.
        EXPECT_EQ(BCDFREQ(STRING86("\xFF\xFF") + c.bytes + "\xFF", 3), c.tens_of_hz);
    }
}

TEST_F(Util, NumbersBecomeTheirDecimalText)
{
    // The lowest 64-bit value is written as a subtraction because its digits without the sign do
    // not fit a long. It also catches a conversion that negates the number first, which would
    // overflow.
    const std::pair<long, const char*> wholes[] = {
        {0, "0"}, {7, "7"}, {-11, "-11"}, {999999990, "999999990"}, {-9223372036854775807L - 1, "-9223372036854775808"},
    };
    for (const auto& [value, text] : wholes) EXPECT_EQ(WHOLETEXT(value), text) << value;

    struct Filled {
        long value;
        Integer width;
        const char* text;
    };
    const Filled filled[] = {{67, 4, "0067"}, {1425000, 8, "01425000"}, {12345, 2, "12345"}, {0, 0, "0"}};
    // The width is a minimum, not a limit: 67 in width 4 is filled to "0067", but 12345 in width 2
    // keeps its five digits.
    for (const Filled& f : filled) EXPECT_EQ(ZEROFILLED(f.value, f.width), f.text) << f.value;

    // The last decimal is rounded, and the carry may lengthen the whole part: 999.999999 with five
    // decimals becomes "1000.00000". Missing decimals are filled with zeros, as in "14.25000".
    struct Decimal {
        Real value;
        Integer decimals;
        const char* text;
    };
    const Decimal decimals[] = {
        {145.03075, 5, "145.03075"}, {14.25, 5, "14.25000"}, {0.00001, 5, "0.00001"}, {999.999999, 5, "1000.00000"},
        {67.0, 1, "67.0"},           {1e40, 5, ""},  // too long for the text: nothing
    };
    for (const Decimal& d : decimals) EXPECT_EQ(DECIMALTEXT(d.value, d.decimals), d.text) << d.value;
}

TEST_F(Util, FifoReversesTheWholeBlock)
{
    EXPECT_EQ(bytes_of(FIFO("abc").view()), "cba");
    EXPECT_TRUE(FIFO("").empty());
    // The loop fills the string to its capacity of 86 with the values 0 to 85. Positions count
    // from 1, so after the reversal position 1 holds 85 and position 86 holds 0, which is 86 - k
    // throughout.
    STRING86 block;
    for (int i = 0; i < 86; ++i) block += static_cast<Char>(i);  // byte 0 included
    const STRING86 reversed = FIFO(block);
    ASSERT_EQ(reversed.length(), 86);
    for (int k = 1; k <= 86; ++k) ASSERT_EQ(reversed[k], 86 - k) << "position " << k;
}

TEST_F(Util, MultstringRepeatsUpTo255AndNothingForZeroOrLess)
{
    EXPECT_TRUE(MULTSTRING(0, '0').empty());
    EXPECT_TRUE(MULTSTRING(-3, '0').empty());
    EXPECT_EQ(bytes_of(MULTSTRING(3, '0').view()), "000");
    // Four zero bytes are four characters here: the length is kept apart from the contents and no
    // terminator is looked for.
    EXPECT_EQ(bytes_of(MULTSTRING(4, NUL).view()), std::string(4, '\0'));
    EXPECT_EQ(MULTSTRING(300, ' ').length(), 255);
}

// ------------------------------------------------------------------ datafile records

TEST_F(Util, ARecordLineIsCutIntoItsFieldsByColumn)
{
    // Counting columns from 1, the frequency stands in 1 to 8, the tone in 10 and 11, the mode in
    // 13 and the displayed frequency from 15 on. A shift by a single blank in the line would move
    // the fields after it.
    const MEMRECORD r = CUTMEMRECORD("14503075 00 F 145.030   2m repeater 145.03 -600, input 144.43 and a long note");
    EXPECT_EQ(r.FREQSTRING, "14503075");
    EXPECT_EQ(r.TONE, "00");
    EXPECT_EQ(r.MODE, 'F');
    EXPECT_EQ(r.DISPFREQ, "145.030");
    EXPECT_EQ(r.DESC, "2m repeater 145.03 -600, input 144.43 and a long n");  // columns 25-74
    // A short line: the fields it does not reach are empty.
    const MEMRECORD s = CUTMEMRECORD("00703075 00 C 7.03075   CW");
    EXPECT_EQ(s.DESC, "CW");
    // The mode is a single character and cannot be empty, so a line that ends before column 13
    // gives a blank, while the text fields give an empty string.
    EXPECT_EQ(CUTMEMRECORD("0070").MODE, ' ');
    EXPECT_EQ(CUTMEMRECORD("00703075 00 C").MODE, 'C');  // the line ends on the mode
    EXPECT_EQ(CUTMEMRECORD("0070").DISPFREQ, "");
}

TEST_F(Util, ADatabaseEntryIsCutIntoItsFieldsByColumn)
{
    // The mode stands in column 13 as in the other record, but there is no tone, and column 23
    // holds the sign of the offset. The description is 44 characters at most.
    const DATRECORD r = CUTDATRECORD(DATENTRY("14694000    F 146.940 - W1XYZ repeater, the town hall, tone 100.0 and a long note"));
    EXPECT_EQ(r.FREQSTRING, "14694000");
    EXPECT_EQ(r.MODE, 'F');
    EXPECT_EQ(r.DISPFREQ, "146.940");
    EXPECT_EQ(r.OFFSET, '-');
    EXPECT_EQ(r.DESC, "W1XYZ repeater, the town hall, tone 100.0 an");  // columns 25-68
    EXPECT_FALSE(EMPTYDATRECORD(r));
    // A short line is filled up with blanks: its fields read as blanks.
    const DATRECORD s = CUTDATRECORD(DATENTRY("00703075    C 7.03075"));
    EXPECT_EQ(s.OFFSET, ' ');
    EXPECT_EQ(s.DESC, std::string(44, ' '));
    // An entry as the browser presets it, and one shorter still.
    EXPECT_TRUE(EMPTYDATRECORD(CUTDATRECORD(MULTSTRING(32, ' '))));
    EXPECT_EQ(CUTDATRECORD("0070").MODE, ' ');
    EXPECT_EQ(CUTDATRECORD("0070").OFFSET, ' ');
    EXPECT_EQ(CUTDATRECORD("14694000    F 146.940 -").OFFSET, '-');  // the entry ends on the sign
}

TEST_F(Util, OnlyTheSixModeLettersNameAMode)
{
    const std::pair<Char, Byte> modes[] = {{'L', 0x10}, {'U', 0x11}, {'C', 0x12}, {'A', 0x13}, {'F', 0x14}, {'K', 0x15}};
    for (const auto& [letter, param] : modes) {
        // None of the six parameters is 0, so a function that returned true without storing
        // anything would be noticed.
        Byte got = 0;
        EXPECT_TRUE(MODEPARAM(letter, got)) << letter;
        EXPECT_EQ(got, param) << letter;
    }
    // "0" would be 30h (split toggle), "`" 60h (VFO to memory), "P" 50h (memory to VFO).
    for (const Char other : {Char{'l'}, Char{'0'}, Char{'`'}, Char{'P'}, Char{' '}, Char{0}, Char{0xFF}}) {
        // 77h is no mode parameter. Finding it unchanged shows that a refused letter leaves the
        // caller's variable alone. Lower case is refused too, so letters have to be raised before
        // they get here.
        Byte got = 0x77;
        EXPECT_FALSE(MODEPARAM(other, got)) << int(other);
        EXPECT_EQ(got, 0x77);
    }
}

TEST_F(Util, ATwoDigitToneNumberNamesOneOfTheTonesAndAToneCodeItsFrequency)
{
    const std::pair<const char*, Integer> typed[] = {
        {"01", 1}, {"42", 42}, {"34", 34}, {"07 and more", 7}, {"43", 0}, {"50", 0}, {"00", 0},
        {"4", 0},  {"", 0},    {" 1", 0},  {"1 ", 0},          {"0a", 0}, {"-1", 0},
    };
    // Two digits are needed at the very start, and what follows them is not looked at: "07 and
    // more" is 7. The number must lie between 1 and 42, and 0 means that no tone was named.
    for (const auto& [text, number] : typed) EXPECT_EQ(TONENUMBER(text), number) << '"' << text << '"';
    // The record's code for tone N is 63 - N: 62 is tone 1, 21 tone 42.
    const std::pair<Byte, Real> codes[] = {{62, 67.0}, {21, 91.5}, {29, 67.0}, {20, 0.0}, {63, 0.0}, {0, 0.0}, {0xFF, 0.0}};
    // Code 29 is tone 34, which has the same 67.0 Hz as tone 1. Code 20 would be tone 43 and code
    // 63 tone 0; both fall outside the range and give 0.
    for (const auto& [code, hz] : codes) EXPECT_DOUBLE_EQ(TONEFREQUENCY(code), hz) << int(code);
}

TEST_F(Util, AFrequencyFieldReadsAsMegahertzOrZero)
{
    const std::pair<const char*, Real> fields[] = {
        {"14503075", 145.03075}, {"00703075", 7.03075}, {"00000001", 0.00001}, {"99999999", 999.99999},
        {" 7030750", 0.0},       {"1450307x", 0.0},     {"1450 075", 0.0},     {"        ", 0.0}, {"", 0.0}, {"-1450307", 0.0},
        {"1465200", 0.0},        {"146520000", 0.0},  // a digit short, one too many
    };
    // The field must be exactly eight digits in units of 10 Hz: 14503075 divided by 100000 is
    // 145.03075. The comparison allows for a difference in the last bits of the quotient. As 0
    // marks a bad field, a caller can test the result alone.
    for (const auto& [field, mhz] : fields) EXPECT_DOUBLE_EQ(FIELDFREQ(field), mhz) << '"' << field << '"';
}

// ------------------------------------------------------------------ numbers typed by the operator

TEST_F(Util, OnlyDigitsWithAtMostOnePointArePlainDecimalNumbers)
{
    struct Case {
        const char* text;
        bool plain;
        Real value;
    };
    const Case cases[] = {
        {"12.34", true, 12.34}, {"5", true, 5.0},   {".5", true, 0.5},  {"5.", true, 5.0},    {"0", true, 0.0},
        {"050.5", true, 50.5},  {"", false, 0.0},   {".", false, 0.0},  {"1.2.3", false, 0.0}, {"-1", false, 0.0},
        {"+5", false, 0.0},     {"1e1", false, 0.0}, {"12a", false, 0.0}, {" 5", false, 0.0},  {"5 ", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PLAINDECIMAL(c.text), c.plain);
        // A refused text has the value 0, and so has the valid "0". Only PLAINDECIMAL tells the
        // two apart, so a caller that accepts zero has to ask it as well.
        EXPECT_EQ(DECIMALVALUE(c.text), c.value);
    }
}

TEST_F(Util, BlanksAndLeadingZerosAreDroppedFromTypedNumbers)
{
    struct Case {
        const char* text;
        const char* trimmed;
        const char* without_zeros;  // of the trimmed text
    };
    const Case cases[] = {
        {"  12.34  ", "12.34", "12.34"}, {"050.5", "050.5", "50.5"}, {"0.5", "0.5", ".5"}, {"0", "0", "0"},
        {"000", "000", "0"},             {"   ", "", ""},             {"", "", ""},         {"1 0", "1 0", "1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PString<255> trimmed = TRIMBLANKS(c.text);
        EXPECT_EQ(trimmed, c.trimmed);
        // The last character stays even if it is a zero, so "000" becomes "0" and not an empty
        // text. Before a point the zero does go: "0.5" becomes ".5". A blank inside the text is
        // kept by both functions.
        EXPECT_EQ(DROPLEADINGZEROS(trimmed), c.without_zeros);
    }
}

TEST_F(Util, TypedNumbersGiveTheirDigitsAlignedOnThePoint)
{
    struct Case {
        const char* typed;
        Integer whole_places, length;
        const char* aligned;
        const char* digits;  // what is left of the text: no leading "0"s, no point
    };
    const Case cases[] = {
        {"145.03075", 3, 8, "14503075", "14503075"},
        {"7", 3, 8, "00700000", "7"},
        {"7.05", 3, 8, "00705000", "705"},
        {"0.5", 3, 8, "00050000", "5"},
        {"145.", 3, 8, "14500000", "145"},
        {"0145.03", 3, 8, "14503000", "14503"},
        {"145.030759", 3, 8, "14503075", "145030759"},  // the sixth decimal cut, not rounded
        {"1450.3", 3, 8, "14503000", "14503"},  // four whole digits are not aligned: the band check refuses them
        {"14503075", 3, 8, "14503075", "14503075"},
        {"12.34", 2, 4, "1234", "1234"},
        {"5", 2, 4, "0500", "5"},
        {".5", 2, 4, "0050", "5"},
        {"1.234", 2, 4, "0123", "1234"},
        {"050.5", 2, 4, "5050", "505"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The text is not const because ALIGNEDDIGITS changes it: it returns the aligned digits
        // and leaves the text without its point.
        PString<255> text = DROPLEADINGZEROS(TRIMBLANKS(c.typed));
        // The whole part is filled with zeros on the left to whole_places, then the digits are
        // filled or cut on the right to length. "7.05" with 3 and 8 goes through "00705" to
        // "00705000"; "1.234" with 2 and 4 goes through "01234" to "0123".
        EXPECT_EQ(bytes_of(ALIGNEDDIGITS(text, c.whole_places, c.length).view()), c.aligned);
        // This has to come after the call above, which is what removes the point: "7.05" is now
        // "705".
        EXPECT_EQ(bytes_of(text.view()), c.digits);
    }
}

// ------------------------------------------------------------------ band check

struct Fitted {
    // These values fill in whatever a constant below does not name, so changing one here changes
    // the meaning of several rows in the table.
    bool mars = false, module6 = true, module2 = true, module70a = false, module70b = true;
};

struct BandCase {
    Fitted fitted;
    Real mhz;
    bool accepted;
};

// googletest prints the parameter of a failing case with this operator. It finds it through the
// type, so it must stay in the same namespace as BandCase.
std::ostream& operator<<(std::ostream& os, const BandCase& c)
{
    return os << c.mhz << " MHz with MARS " << c.fitted.mars << ", 6 m " << c.fitted.module6 << ", 2 m " << c.fitted.module2
              << ", 70 cm A " << c.fitted.module70a << ", 70 cm B " << c.fitted.module70b;
}

constexpr Fitted defaults{};
constexpr Fitted no6m{.module6 = false};
constexpr Fitted no2m{.module2 = false};
constexpr Fitted only70a{.module70a = true, .module70b = false};
constexpr Fitted both70{.module70a = true, .module70b = true};
// With module70a false by default, neither 70 cm module is fitted here.
constexpr Fitted loader{.module70b = false};
constexpr Fitted mars{.mars = true};
constexpr Fitted mars_bare{.mars = true, .module6 = false, .module2 = false, .module70a = false, .module70b = false};

// The rows sit on the limits and one step of 10 Hz (0.00001 MHz) beside them, where a wrong
// comparison shows. Without the 6 m module the band edges still pass: 50.0 and 53.99999 are
// accepted, 50.00001 and 53.99998 are not. MARS opens the range from 100 to 450 MHz whatever
// modules are fitted, but neither 40 MHz nor anything tried above 450.
const BandCase band_cases[] = {
    {defaults, 0.09999, false},   {defaults, 0.1, true},        {defaults, 29.99999, true},   {defaults, 30.0, false},
    {defaults, 49.99999, false},  {defaults, 50.0, true},       {defaults, 52.0, true},       {defaults, 54.0, true},
    {defaults, 54.00001, false},  {defaults, 143.99999, false}, {defaults, 144.0, true},      {defaults, 146.52, true},
    {defaults, 148.0, true},      {defaults, 148.00001, false}, {defaults, 200.0, false},     {defaults, 435.0, false},
    {defaults, 439.99998, false}, {defaults, 439.99999, true},  {defaults, 440.0, true},      {defaults, 449.99999, true},
    {defaults, 450.0, true},      {defaults, 450.00001, false}, {defaults, 1450.3, false},

    {no6m, 50.0, true},           {no6m, 50.00001, false},      {no6m, 53.99998, false},      {no6m, 53.99999, true},
    {no6m, 54.0, true},

    {no2m, 144.0, true},          {no2m, 144.00001, false},     {no2m, 147.99989, false},     {no2m, 147.9999, true},
    {no2m, 147.99995, true},      {no2m, 148.0, true},

    {only70a, 148.00001, false},  {only70a, 300.0, false},      {only70a, 439.99999, false},  {only70a, 449.99998, false},
    {only70a, 449.99999, true},   {both70, 200.0, true},        {both70, 445.0, true},

    {loader, 435.0, false},       {loader, 440.0, false},       {loader, 445.0, false},       {loader, 449.99998, false},
    {loader, 449.99999, true},    {loader, 146.52, true},

    {mars, 100.0, true},          {mars, 300.0, true},          {mars, 40.0, false},          {mars, 450.0, true},
    {mars, 450.00001, false},     {mars, 0.09, false},          {mars_bare, 52.0, true},      {mars_bare, 146.0, true},
    {mars_bare, 435.0, true},     {mars_bare, 445.0, true},
};

// Util already brings in the googletest base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class BandCheck : public Util, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandCheck, AcceptsOrRefusesWithOneAlarmAtMost)
{
    const BandCase& c = GetParam();
    // The band check reads these globals, so they have to be set before either call below. All
    // five are written for each row.
    MARS = c.fitted.mars;
    MODULE6 = c.fitted.module6;
    MODULE2 = c.fitted.module2;
    MODULE70A = c.fitted.module70a;
    MODULE70B = c.fitted.module70b;
    // Taken before both calls, so a sound made by WITHINBANDS would be counted too: it may only
    // answer, and CHECKFREQ alone gives the alarm.
    const std::int64_t start = pc.machine().now_us();
    EXPECT_EQ(WITHINBANDS(c.mhz, BUILTINBANDS()), c.accepted);
    CHECKFREQ(c.mhz);
    EXPECT_EQ(FREQERRORFLAG, !c.accepted);
    int warbles = 0;
    // The alarm sounds 1000 Hz once, followed by 800 Hz, so counting the 1000 Hz switches counts
    // the alarms.
    for (const auto& [ms, hz] : tones_since(pc, start)) warbles += hz == 1000;
    EXPECT_EQ(warbles, c.accepted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Limits, BandCheck, ::testing::ValuesIn(band_cases));

TEST_F(Util, AnAcceptedFrequencyClearsTheFlagOfTheRefusedOneBefore)
{
    CHECKFREQ(200.0);
    ASSERT_TRUE(FREQERRORFLAG);
    // The flag speaks for the latest check only, so a caller has to read it before checking
    // another frequency.
    CHECKFREQ(146.52);
    EXPECT_FALSE(FREQERRORFLAG);
}

TEST_F(Util, RefusedFrequencyBlinksInTheFrequencyBoxThenIsBlanked)
{
    // The background of "x" shows afterwards which cells were written and which were left alone.
    pc.fill_screen('x', 0x07);
    const std::int64_t start = pc.machine().now_us();
    bool seen = false;
    // FREQENTRYERROR returns only after the text has been erased again, so the look at the screen
    // is scheduled on the virtual clock, halfway through the 1.6 seconds. In attribute CFh the top
    // bit is blink, over bright white on red.
    pc.machine().scheduler.at(start + 800'000, [&] { seen = pc.shows(58, 8, " Frequency error ", 0xCF); });
    FREQENTRYERROR();
    EXPECT_TRUE(FREQERRORFLAG);
    EXPECT_TRUE(seen);
    EXPECT_EQ(pc.machine().now_us() - start, 1'600'000);
    EXPECT_EQ(tones_since(pc, start), (Tones{{0, 1000}, {50, 800}, {100, 0}}));
    // The 17 blanked cells are columns 58 to 74, so the cells at 57 and 75 must still hold the
    // background.
    EXPECT_TRUE(pc.shows(58, 8, std::string(17, ' '), 0x00));
    EXPECT_TRUE(pc.shows(57, 8, "x", 0x07));
    EXPECT_TRUE(pc.shows(75, 8, "x", 0x07));
    EXPECT_EQ(pc.machine().console.text_attribute(), 0x03);
}

TEST_F(Util, InPlaceAlarmErasesSeventeenCellsWhateverTheTextLength)
{
    struct Case {
        const char* text;
        const char* tail;  // from column 75, after the erase
        std::uint8_t tail_attribute;
    };
    const Case cases[] = {
        {"Frequency is refused", "sed", 0xCF},  // beyond the 17th character the text stays
        {"Short", "xxxxx", 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pc.fill_screen('x', 0x07);
        // "Frequency is refused" has 20 characters from column 58 on. The erase ends at column 74,
        // which leaves the last three, "sed", in columns 75 to 77.
        ERRORALARM(c.text, 58, 8);
        EXPECT_TRUE(pc.shows(58, 8, std::string(17, ' '), 0x00));
        EXPECT_TRUE(pc.shows(75, 8, c.tail, c.tail_attribute));
    }
}

TEST_F(Util, CentredAlarmClearsOnlyTheWindowAndCentresOnItsColumn41)
{
    struct Case {
        STRING86 text;
        int screen_col;  // window column 41 - length div 2, the window starting at column 2
    };
    const Case cases[] = {{FREQERR, 34}, {COMERR, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.view());
        pc.fill_screen('x', 0x07);
        pc::window(2, 6, 79, 23);
        // A colour other than the one expected at the end, so the final 03h must come from the
        // alarm itself.
        pc::text_color(2);
        const std::int64_t start = pc.machine().now_us();
        // Column 0 selects the centred form. Row 7 counts from the top of the window at row 6 and
        // is row 12 of the screen. Half the length of FREQERR is 8, so it starts in window column
        // 33, which is screen column 34.
        ERRORALARM(c.text, 0, 7);
        // Unlike the alarm at a given column, this one returns without waiting or sounding, and
        // its text stays on the screen.
        EXPECT_EQ(pc.machine().now_us(), start);
        EXPECT_TRUE(tones_since(pc, start).empty());
        EXPECT_TRUE(pc.shows(c.screen_col, 12, c.text.view(), 0xCF));
        EXPECT_TRUE(pc.shows(2, 12, std::string(static_cast<std::size_t>(c.screen_col - 2), ' '), 0x03));
        EXPECT_TRUE(pc.shows(2, 6, std::string(78, ' '), 0x03));
        EXPECT_TRUE(pc.shows(2, 23, std::string(78, ' '), 0x03));
        EXPECT_EQ(pc.text(1, 5, 80), std::string(80, 'x'));
        EXPECT_EQ(pc.text(1, 24, 80), std::string(80, 'x'));
        EXPECT_EQ(pc.text(1, 12, 1) + pc.text(80, 12, 1), "xx");
        EXPECT_EQ(pc.machine().console.text_attribute(), 0x03);
    }
}

// ------------------------------------------------------------------ sounds and keys

TEST_F(Util, BeepAndWarbleSoundTheirTonesForTheirDurations)
{
    std::int64_t start = pc.machine().now_us();
    BEEP(1500);
    EXPECT_EQ(tones_since(pc, start), (Tones{{0, 1500}, {30, 0}}));
    // BEEP's final switch may carry the very time at which the next measurement starts, and
    // tones_since would count it. Clearing the log rules that out.
    pc.machine().speaker.clear_log();
    start = pc.machine().now_us();
    WARBLE(3000, 2400);
    EXPECT_EQ(tones_since(pc, start), (Tones{{0, 3000}, {50, 2400}, {100, 0}}));
}

TEST_F(Util, GetkeyDropsAnEscapeThatHasAKeyBehindIt)
{
    const pc::KeyPair esc{27, 0x01}, f1{0, 0x3B}, letter{'a', 0x1E};
    struct Case {
        const char* name;
        std::vector<pc::KeyPair> waiting;
        std::vector<Char> codes;
    };
    const Case cases[] = {
        {"ESC alone", {esc}, {27}},
        {"ESC then a", {esc, letter}, {'a'}},
        {"ESC then ESC", {esc, esc}, {27}},
        {"F1", {f1}, {0, 59}},
        {"ESC then F1", {esc, f1}, {0, 59}},
        {"a", {letter}, {'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const pc::KeyPair& k : c.waiting) pc.machine().keyboard.type(k);
        std::vector<Char> codes;
        // F1 gives two codes and needs two calls, 0 first and then 59. The loop makes as many
        // calls as codes are expected, and the check after it shows that nothing was left over.
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            Char key = 0xFF;
            GETKEY(key);
            codes.push_back(key);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_FALSE(pc.machine().keyboard.key_waiting());
    }
}

TEST_F(Util, UpcaseRaisesLettersOnly)
{
    // The backquote (60h) and the brace (7Bh) are the direct neighbours of "a" and "z", so a range
    // that is one too wide on either side shows.
    const std::pair<Char, Char> cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {'A', 'A'}, {'`', '`'}, {'{', '{'}, {'1', '1'}, {0, 0}, {0xE1, 0xE1},
    };
    for (const auto& [key, upper] : cases) EXPECT_EQ(UPCASE(key), upper) << int(key);
}

TEST_F(Util, GetchoiceIgnoresOtherKeysAndTakesEitherCaseAndScanCodes)
{
    pc.type("xq1b");
    // The keys "x", "q" and "1" are read and dropped. The answer comes in the case of the list, so
    // callers compare with capitals only.
    EXPECT_EQ(GETCHOICE("ABM"), 'B');
    pc.press({0, 0x4D});  // the Right arrow: 0, then its scan code, the code of "M"
    EXPECT_EQ(GETCHOICE("ABM"), 'M');
    pc.press_enter();
    pc.type("7");
    EXPECT_EQ(GETCHOICE("0123456789"), '7');
    EXPECT_FALSE(pc.machine().keyboard.key_waiting());
}

TEST_F(Util, ReadlineEchoesAndKeepsNoMoreThanItsLength)
{
    // Eleven characters are typed for a length of 10. With Enter that makes twelve keys, which fit
    // the keyboard buffer.
    for (const char c : std::string("145.0307599")) pc.machine().keyboard.type({static_cast<std::uint8_t>(c), 0});
    pc.machine().keyboard.type({13, 0x1C});
    pc.fill_screen('~', 0x07);
    pc::go_to_xy(60, 8);
    EXPECT_EQ(bytes_of(READLINE(10).view()), "145.030759");
    // The cell after the tenth character still has the background, so the surplus key was not
    // echoed either.
    EXPECT_EQ(pc.text(60, 8, 11), "145.030759~");
    EXPECT_FALSE(pc.machine().keyboard.key_waiting());
}

TEST_F(Util, WaitkeyBeepsThenWaitsForAKeyAndLeavesItWaiting)
{
    EXPECT_FALSE(pc.run_until_keys_run_out(WAITKEY));  // nobody types: it keeps waiting
    // The run above has already beeped once, and that must not count in the tones of the next one.
    pc.machine().speaker.clear_log();
    const std::int64_t start = pc.machine().now_us();
    pc.type("q");
    EXPECT_TRUE(pc.run_until_keys_run_out(WAITKEY));
    EXPECT_EQ(tones_since(pc, start), (Tones{{0, 2000}, {100, 0}}));
    // WAITKEY only looks for the key. The caller still has to read it, or the next input would
    // receive it.
    ASSERT_TRUE(pc.machine().keyboard.key_waiting());
    EXPECT_EQ(pc::read_key(), 'q');
}

// ------------------------------------------------------------------ direct writes

TEST_F(Util, ScreenwriteStoresWordsAtAbsolutePositionsAndRunsOnToTheNextRow)
{
    pc.fill_screen('x', 0x07);
    pc::window(2, 6, 79, 23);
    pc::go_to_xy(5, 5);
    // Row 3 lies above the window, so the position cannot be relative to it. From column 79 the
    // text fills the last two cells of the row, and the "c" goes to column 1 of row 4.
    SCREENWRITE("abc", 79, 3, 0x1E);
    EXPECT_TRUE(pc.shows(79, 3, "abc", 0x1E));
    EXPECT_EQ(pc.text(2, 4, 1), "x");
    SCREENWRITE("ink", 10, 1, 0);  // invisible, but there
    EXPECT_TRUE(pc.shows(10, 1, "ink", 0x00));
    SCREENWRITE("A", 20, 1, 0x134);  // only the low byte is the attribute
    EXPECT_TRUE(pc.shows(20, 1, "A", 0x34));
    SCREENWRITE(MULTSTRING(100, 'z'), 1, 10, 0x07);  // cut to 86 on entry
    // The 86 characters take the 80 cells of row 10 and 6 of row 11; the 87th cell is still
    // background.
    EXPECT_EQ(pc.text(1, 10, 87), std::string(86, 'z') + "x");
    EXPECT_EQ(pc::where_x(), 5);  // the console cursor stays
    EXPECT_EQ(pc::where_y(), 5);
}

TEST_F(Util, ScreenwriteOfNothingChangesNothing)
{
    pc.fill_screen('x', 0x07);
    const auto before = pc.machine().video.cells();
    SCREENWRITE("", 40, 12, 0x1F);
    EXPECT_EQ(pc.machine().video.cells(), before);
}

TEST_F(Util, ScreenwriteUsesTheSegmentOfTheVideoMemoryFound)
{
    EXPECT_EQ(VIDEOSEGMENT(), 0xB800);
    test::HeadlessPc mono(without_peers(true));
    EXPECT_EQ(VIDEOSEGMENT(), 0xB000);
    // The monochrome machine has its screen memory at B000h, so a write to B800h does not reach
    // its screen. SCREENSEG therefore has to match the segment found before anything is written.
    SCREENSEG = 0xB800;
    SCREENWRITE("lost", 1, 1, 0x07);
    EXPECT_EQ(mono.text(1, 1, 4), std::string(4, '\0'));
    SCREENSEG = 0xB000;
    SCREENWRITE("mono", 1, 1, 0x07);
    EXPECT_EQ(mono.text(1, 1, 4), "mono");
}

TEST_F(Util, WritehexWritesTwoUpperCaseDigitsAtTheCursor)
{
    struct Case {
        Byte b;
        const char* digits;
    };
    const Case cases[] = {{10, "0A"}, {0, "00"}, {171, "AB"}, {255, "FF"}, {0x90, "90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.b));
        pc::go_to_xy(3, 4);
        pc::text_color(15);
        WRITEHEX(c.b);
        EXPECT_TRUE(pc.shows(3, 4, c.digits, 0x0F));
        // The digits go through the console, in its current colour, and move the cursor on by two,
        // unlike SCREENWRITE.
        EXPECT_EQ(pc::where_x(), 5);
    }
}

TEST_F(Util, BandplanDrawsTheHeadingsTheRuleAndTheBandRows)
{
    pc::window(2, 6, 79, 23);
    pc::text_color(14);
    BANDPLAN();
    EXPECT_TRUE(pc.shows(6, 10, "Advanced Class Band", 0x0E));  // in the caller's colours
    EXPECT_TRUE(pc.shows(28, 10, "CW Band Edge Limits", 0x0E));
    EXPECT_TRUE(pc.shows(51, 10, "Phone Band Edge Limits", 0x0E));
    EXPECT_TRUE(pc.shows(6, 11, std::string(70, '\xC4'), 0x04));
    // The rule runs from column 6 to 75. The cells on both sides were never written and still hold
    // the zero of a fresh screen.
    EXPECT_EQ(pc.text(5, 11, 1) + pc.text(76, 11, 1), std::string(2, '\0'));
    EXPECT_TRUE(pc.shows(11, 12, "160 Meters      1.800 -   1.850 MHz.", 0x02));
    EXPECT_TRUE(pc.shows(53, 12, "1.850 -   2.000 MHz.", 0x02));
    EXPECT_TRUE(pc.shows(52, 15, "CW/RTTY only-100 Watts.", 0x02));
    // Row 23 is the last row of the window. A line feed after it would scroll the headings away
    // from row 10.
    EXPECT_TRUE(pc.shows(12, 23, "70 Cm.       420.000 - 450.000 MHz.", 0x02));
    EXPECT_TRUE(pc.shows(51, 23, "Use Repeater Directory.", 0x02));
    // The caller's colour 14 is not restored, so text written after BANDPLAN appears in green
    // until a colour is set.
    EXPECT_EQ(pc.machine().console.text_attribute(), 0x02);
}

}  // namespace
