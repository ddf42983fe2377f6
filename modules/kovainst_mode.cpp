// The band mode and operating mode screens: one key, one command.
//
// Each waits for one of its keys (either case; a cursor or function key's
// scan code counts as the character with that code, so Up picks ham bands,
// Home general coverage and Left FSK), shows the choice in the value box and
// sends the command inside its own CAT on and off.  Nothing else leaves a
// screen: Esc, Enter and every other key are ignored.
#include "modules/kovainst.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"

namespace {

// One key of a screen: the parameter byte of its command and the text the
// value box shows for it.
struct Choice {
    Char key;
    Byte param;
    const char* box;
};

constexpr Choice band_modes[] = {
    {'H', 0x20, "   Ham Bands    "},
    {'G', 0x21, "  Gen Coverage  "},
};

// The parameter is 10h plus the mode code of the status record.
constexpr Choice modes[] = {
    {'L', 0x10, " Lower SB "}, {'U', 0x11, " Upper SB "}, {'C', 0x12, "    CW    "},
    {'A', 0x13, "    AM    "}, {'F', 0x14, "    FM    "}, {'K', 0x15, "    FSK   "},
};

// Reads keys until one is a key of CHOICES.
template <std::size_t N>
const Choice& read_choice(const Choice (&CHOICES)[N])
{
    STRING86 keys;
    for (const Choice& c : CHOICES) keys += c.key;
    const Char KEY = GETCHOICE(keys);
    for (const Choice& c : CHOICES)
        if (c.key == KEY) return c;
    return CHOICES[0];  // not reached: GETCHOICE returns one of the keys
}

}  // namespace

void BANDMODESCREEN()
{
    NEWSCREEN("     - Ham/General Coverage Screen -       ");
    KEYBAR("S");
    BANDPLAN();
    COLOURS(RFG);
    WRITEAT(57, 6, "     Band Mode     ");
    FREQBOX();
    WRITEAT(12, 6, "H");
    COLOURS(DFG);
    WRITEAT(13, 6, " = Ham Bands, ");
    COLOURS(RFG);
    WRITEAT(27, 6, "G");
    COLOURS(DFG);
    WRITEAT(28, 6, " = General Coverage");
    WRITEAT(12, 8, "Enter H or G.");
    DRAWPOINTER(26, 8, 29);

    // Without the operator's choice the screen sends ham bands, its first
    // choice, as a fixed test value.
    const Choice* choice = &band_modes[0];
    COLOURS(RFG);
    if (SETSEL) {
        WRITEAT(59, 8, "       ?        ");
        GOTOSCREEN(66, 8);
        choice = &read_choice(band_modes);
    }
    KEYBAR("W");
    WRITEAT(59, 8, choice->box);

    COLOURS(DFG);
    CATACTIVE();
    CATSEND(BUILDCOMMAND(choice->param, SETTINGINSTRUCTION), TOGGLEREPLY);
    CATINACTIVE();
}

void MODESCREEN()
{
    NEWSCREEN("          - Select Mode Screen -           ");
    KEYBAR("S");
    COLOURS(RFG);
    WRITEAT(57, 6, "       Mode        ");
    FREQBOX();
    WRITEAT(12, 6, "L=LSB, U=USB, C=CW, A=AM, F=FM, K=FSK");
    WRITEAT(12, 8, "Enter L, U, C, A, F, or K.");
    DRAWPOINTER(39, 8, 16);
    // Without the operator's choice there is no mode to send.
    if (!SETSEL) return;

    WRITEAT(61, 8, "     ?    ");
    GOTOSCREEN(66, 8);
    const Choice& choice = read_choice(modes);
    WRITEAT(61, 8, choice.box);

    KEYBAR("W");
    COLOURS(DFG);
    SETMODE(choice.param);
}
