#include "modules/kovainst.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovamvfo.h"
#include "modules/kovarig.h"
#include "modules/kovaterm.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

// The command keys of the menu: CAT on, the commands, CAT off.
void cat_sequence(std::initializer_list<std::pair<STRING5, Integer>> commands)
{
    CATACTIVE();
    for (const auto& [command, reply_length] : commands) CATSEND(command, reply_length);
    CATINACTIVE();
}

// The function-key commands run with the busy prompt showing.
void function_key_sequence(std::initializer_list<std::pair<STRING5, Integer>> commands)
{
    KEYBAR("W");
    cat_sequence(commands);
    KEYBAR("F");
}

void draw_menu()
{
    struct Entry {
        Integer row;
        char key;
        const char* text;
    };
    static constexpr Entry entries[] = {
        {7, '1', "Set Operating frequency"},
        {8, '2', "Set Programmed tuning step / Scan"},
        {9, '3', "Select VFO<A> / VFO<B> / Memory"},
        {10, '4', "Select Memory channel"},
        {11, '5', "Set Operating Mode"},
        {12, '6', "Set CTCSS Tone frequencies"},
        {13, '7', "Load Memories from selected disk datafile"},
        {14, '8', "Load VFO<A> from selected disk datafile"},
        {15, '9', "Repeater split frequency operation"},
        {16, '0', "Terminal Node Controller operation"},
        {17, '+', "Step UP 10 Hertz in frequency"},
        {18, '-', "Step DN 10 Hertz in frequency"},
    };
    COLOURS(RFG);
    for (const Entry& e : entries) WRITEAT(27, e.row, e.text);
    WRITEAT(27, 20, "Display radio status screen");
    PString<255> prompt = STRING86::of(RIGHTPOINTER);
    prompt += " ";
    prompt += LEFTPOINTER;
    prompt += "  Choice";
    WRITEAT(22, 22, prompt);

    COLOURS(DFG);
    for (const Entry& e : entries) {
        const char mark[] = {'<', e.key, '>'};
        WRITEAT(22, e.row, std::string_view(mark, 3));
    }
    WRITEAT(15, 20, "<Spacebar>");
    WRITEAT(23, 22, "?");
    GOTOSCREEN(23, 22);
}

// MAIN is true exactly while the menu is on screen and handling its key,
// also when a CAT failure abandons the key's operation.
struct MenuActive {
    MenuActive() { MAIN = true; }
    ~MenuActive() { MAIN = false; }
    MenuActive(const MenuActive&) = delete;
    MenuActive& operator=(const MenuActive&) = delete;
};

}  // namespace

void MAINMENU()
{
    const MenuActive active;
    pc::window(1, 1, 80, 5);
    CENTERTEXT("               - Main Menu -               ", 4);
    HEADERLINE();
    WORKWINDOW();
    COLOURS(DFG);
    pc::clear_window();
    KEYBAR("F");
    draw_menu();

    // Between keys, the changes the bridge's clients asked for, one a call.
    Char KEY = 0;
    do {
        if (!RIGKEYWAIT()) {
            RIGCARRYOUT();
            return;
        }
        GETKEY(KEY);
    } while (KEY < 32 || KEY > 68);

    const STRING5 select_vfo_a = SELECTCOMMAND(VFOA);
    const STRING5 select_memory = SELECTCOMMAND(MEMORYOPERATION);
    switch (KEY) {
    case ' ': STATUSSCREEN(CHECK); break;
    case '1': SETFREQSCREEN(); break;
    case '2': STEPSCREEN(); break;
    case '3': SELECTVFOSCREEN(); break;
    case '4': SELECTMEMSCREEN(); break;
    case '5': MODESCREEN(); break;
    case '6': CTCSSSCREEN(); break;
    case '7': CHOOSEMEMFILE(); break;
    case '8': CHOOSEVFOFILE(); break;
    case '9':
        REPEATER = true;
        SELECTMEMSCREEN();
        break;
    case F1KEY: BANDMODESCREEN(); break;
    case '+': cat_sequence({{UP10HZ, 5}}); break;
    case '-': cat_sequence({{DN10HZ, 5}}); break;
    case '0': TNCTERMINAL(); break;
    case F2KEY: function_key_sequence({{ACLR, 26}}); break;
    case F3KEY: function_key_sequence({{select_vfo_a, 5}, {BANDDN, 5}}); break;
    case F4KEY: function_key_sequence({{select_vfo_a, 5}, {BANDUP, 5}}); break;
    case F5KEY: SPLITTOGGLE(); break;
    case F6KEY: function_key_sequence({{CLARTOG, 26}}); break;
    case F7KEY: function_key_sequence({{MTOV, 26}, {select_vfo_a, 5}}); break;
    case F8KEY: function_key_sequence({{VTOM, 86}, {select_memory, 5}}); break;
    case F9KEY: function_key_sequence({{SWAP, 86}}); break;
    case F10KEY: QUITFLAG = true; break;
    default: break;  // the other accepted keys ("!" to "*", ",", ".", "/", ":") do nothing
    }
}

void SPLITTOGGLE()
{
    function_key_sequence({{SELECTCOMMAND(VFOA), 5}, {SPLITTOG, 26}});
}

// ------------------------------------------------------------------ status update screen

void STATUSSCREEN(STRING5 COMMAND)
{
    KEYBAR("W");
    CATACTIVE();
    CATSEND(COMMAND, 86);
    CATINACTIVE();
    STATUSPAGE(UPDATE);
    KEYBAR("M");
    pc::window(1, 5, 80, 25);
    COLOURS(DFG);
    pc::clear_window();
    DRAWFRAME(1, 80, 1, 24);
    KEYBAR("F");
    DIVIDER();
    TITLESEPARATORS();
}

void STATUSPAGE(STRING86 S)
{
    DRAWFRAME(1, 80, 1, 24);

    pc::window(1, 1, 80, 5);
    COLOURS(DFG);
    CENTERTEXT("         - Status Update Screen -          ", 4);
    pc::go_to_xy(3, 2);
    pc::write("LSD        MSD ");
    HEXDUMP(INST, 3, 3);
    HEXDUMP(ECHOTEXT(), 3, 4);

    WORKWINDOW();
    COLOURS(DFG);
    pc::clear_window();
    DIVIDER();
    TITLESEPARATORS();
    for (const Integer row : {Integer{7}, Integer{9}, Integer{11}}) DRAWLINE("H", 3, 50, row, 0, SBA, LIGHTHORIZONTAL);
    PUTCELL(RIGHTTEESINGLE, 1, 13, SBA);
    DRAWLINE("H", 2, 79, 13, 0, SBA, LIGHTHORIZONTAL);
    PUTCELL(LEFTTEESINGLE, 80, 13, SBA);
    PUTCELL(DOWNTEE, 52, 5, SBA);
    DRAWLINE("V", 52, 0, 6, 12, SBA, LIGHTVERTICAL);
    PUTCELL(LIGHTCROSS, 52, 13, SBA);
    DRAWLINE("V", 52, 0, 14, 23, SBA, LIGHTVERTICAL);
    PUTCELL(UPTEE, 52, 24, SBA);
    DRAWLINE("H", 54, 78, 15, 0, SBA, LIGHTHORIZONTAL);

    const int length = UPDATE.length();
    // A channel's frequency, mode and tone at screen row `row`.
    const auto channel = [&S](Integer position, Integer row) {
        SHOWFREQ(S, position, 13, static_cast<Integer>(row - 5));
        SHOWMODE(S, static_cast<Integer>(position + MODEOFFSET), 31, static_cast<Integer>(row - 5));
        SHOWTONE(S, static_cast<Integer>(position + TONEOFFSET), 39, static_cast<Integer>(row - 5));
    };

    COLOURS(DFG);
    WRITEAT(4, 6, "Function");
    WRITEAT(17, 6, "Frequency");
    WRITEAT(32, 6, "Mode");
    WRITEAT(43, 6, "Tone");
    COLOURS(PFG);
    WRITEAT(5, 8, "VFO A");
    WRITEAT(5, 10, "VFO B");
    WRITEAT(3, 12, "Clarifier");
    if (length >= 26) {
        channel(VFOABLOCK, 8);
        channel(VFOBBLOCK, 10);
        channel(CLARIFIERBLOCK, 12);
    }

    COLOURS(PFG);
    WRITEAT(57, 6, "Operating Frequency");
    FREQBOX();
    COLOURS(DFG);
    WRITEAT(54, 10, MULTSTRING(7, DOUBLEHORIZONTAL));
    pc::write(" Selected ");
    pc::write(MULTSTRING(8, DOUBLEHORIZONTAL).view());
    COLOURS(PFG);
    WRITEAT(55, 11, "Mode");
    WRITEAT(64, 11, "Tone");
    WRITEAT(72, 11, "Memory");
    SHOWFREQ(S, OPERATINGBLOCK, 59, 3);
    if (length >= 8) {
        SHOWMODE(S, OPERATINGBLOCK + MODEOFFSET, 55, 7);
        SHOWTONE(S, OPERATINGBLOCK + TONEOFFSET, 60, 7);
        COLOURS(SFG);
        WRITEAT(74, 12, "0");
        pc::write_number(BCDTOINT(S[MEMORYNUMBER]));
    }

    COLOURS(PFG);
    for (Integer m = 0; m <= 9; ++m) {
        PString<255> label = "Memory 0";
        label += static_cast<Char>('0' + m);
        WRITEAT(3, static_cast<Integer>(14 + m), label);
    }
    if (length == 86)
        for (Integer m = 0; m <= 9; ++m) channel(MEMORYBLOCK(m), static_cast<Integer>(14 + m));

    COLOURS(DFG);
    WRITEAT(55, 14, "Status Byte Information");
    static constexpr const char* flag_labels[8] = {"PTT:        ", "Ham/Gen:    ", "Transmit:   ", "Split:      ",
                                                   "VFO:        ", "Mem Recall: ", "Clarifier:  ", "Cat System: "};
    COLOURS(PFG);
    for (Integer bit = 0; bit < 8; ++bit) WRITEAT(54, static_cast<Integer>(16 + bit), flag_labels[bit]);
    SHOWSTATUSFLAGS();
    COLOURS(DFG);
}

// ------------------------------------------------------------------ title panel

void TITLESEPARATORS()
{
    for (const Integer col : {Integer{18}, Integer{63}}) {
        PUTCELL(DOWNTEE, col, 1, SBA);
        DRAWLINE("V", col, 0, 2, 4, SBA, LIGHTVERTICAL);
        PUTCELL(UPTEE, col, 5, SBA);
    }
}

void TITLEPANEL()
{
    pc::clear_window();
    DRAWFRAME(1, 80, 1, 24);
    KEYBAR("F");
    CENTERTEXT(TITLE, 2);
    CENTERTEXT(VERSION + RIG + CREDIT, 3);
    DIVIDER();
    TITLESEPARATORS();
}
