#include "modules/kovamenu.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovainst.h"
#include "modules/kovamvfo.h"
#include "modules/kovaops.h"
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

    // While it waits for a key, the changes the bridge's clients asked for.
    Char KEY = 0;
    do {
        RIGMENUWAIT();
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
    case '+': cat_sequence({{UP10HZ, SHORTREPLY}}); break;
    case '-': cat_sequence({{DN10HZ, SHORTREPLY}}); break;
    case '0': TNCTERMINAL(); break;
    case F2KEY: function_key_sequence({{ACLR, TOGGLEREPLY}}); break;
    case F3KEY: function_key_sequence({{select_vfo_a, SHORTREPLY}, {BANDDN, SHORTREPLY}}); break;
    case F4KEY: function_key_sequence({{select_vfo_a, SHORTREPLY}, {BANDUP, SHORTREPLY}}); break;
    case F5KEY: SPLITTOGGLE(); break;
    case F6KEY: function_key_sequence({{CLARTOG, TOGGLEREPLY}}); break;
    case F7KEY: function_key_sequence({{MTOV, TOGGLEREPLY}, {select_vfo_a, SHORTREPLY}}); break;
    case F8KEY: function_key_sequence({{VTOM, FULLREPLY}, {select_memory, SHORTREPLY}}); break;
    case F9KEY: function_key_sequence({{SWAP, FULLREPLY}}); break;
    case F10KEY: QUITFLAG = true; break;
    default: break;  // the other accepted keys ("!" to "*", ",", ".", "/", ":") do nothing
    }
}
