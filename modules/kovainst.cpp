#include "modules/kovainst.h"

#include "modules/kovacomm.h"
#include "modules/kovadisp.h"
#include "modules/kovaterm.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Char light_vertical = 179, light_horizontal = 196, light_cross = 197;
constexpr Char tee_down = 209, tee_up = 207, double_tee_right_single = 199, double_tee_left_single = 182;
constexpr Char double_horizontal = 205, right_pointer = 0x10, left_pointer = 0x11;

void put(Char ch, Integer col, Integer row)
{
    SCREENWRITE(STRING86::of(ch), static_cast<Byte>(col), static_cast<Byte>(row), SBA);
}

// The title area and the work window, as the screens use them.
void title_window()
{
    pc::window(1, 1, 80, 5);
}

// Writes at a screen position inside the work window.
void write_at(Integer screen_col, Integer screen_row, std::string_view text)
{
    pc::go_to_xy(screen_col - 1, screen_row - 5);
    pc::write(text);
}

void colours(Integer foreground)
{
    pc::text_color(foreground);
    pc::text_background(DBG);
}

STRING5 select_command(Char choice)
{
    STRING5 command = NUL3STRING;
    command += choice;
    command += static_cast<Char>(0x09);
    return command;
}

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
    colours(RFG);
    for (const Entry& e : entries) write_at(27, e.row, e.text);
    write_at(27, 20, "Display radio status screen");
    PString<255> prompt = STRING86::of(right_pointer);
    prompt += " ";
    prompt += left_pointer;
    prompt += "  Choice";
    write_at(22, 22, prompt.view());

    colours(DFG);
    for (const Entry& e : entries) {
        const char mark[] = {'<', e.key, '>'};
        write_at(22, e.row, std::string_view(mark, 3));
    }
    write_at(15, 20, "<Spacebar>");
    write_at(23, 22, "?");
    pc::go_to_xy(23 - 1, 22 - 5);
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
    title_window();
    CENTERTEXT("               - Main Menu -               ", 4);
    HEADERLINE();
    WORKWINDOW();
    colours(DFG);
    pc::clear_window();
    KEYBAR("F");
    draw_menu();

    Char KEY = 0;
    do {
        GETKEY(KEY);
    } while (KEY < 32 || KEY > 68);

    const STRING5 select_vfo_a = select_command(0x00);
    const STRING5 select_memory = select_command(0x02);
    switch (KEY) {
    case ' ': STATUSSCREEN(CHECK); break;
    case '+': cat_sequence({{UP10HZ, 5}}); break;
    case '-': cat_sequence({{DN10HZ, 5}}); break;
    case '0': TNCTERMINAL(); break;
    case '<': function_key_sequence({{ACLR, 26}}); break;
    case '=': function_key_sequence({{select_vfo_a, 5}, {BANDDN, 5}}); break;
    case '>': function_key_sequence({{select_vfo_a, 5}, {BANDUP, 5}}); break;
    case '?': function_key_sequence({{select_vfo_a, 5}, {SPLITTOG, 26}}); break;
    case '@': function_key_sequence({{CLARTOG, 26}}); break;
    case 'A': function_key_sequence({{MTOV, 26}, {select_vfo_a, 5}}); break;
    case 'B': function_key_sequence({{VTOM, 86}, {select_memory, 5}}); break;
    case 'C': function_key_sequence({{SWAP, 86}}); break;
    case 'D': QUITFLAG = true; break;
    default: break;  // the screens behind the other keys are not part of this program yet
    }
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
    colours(DFG);
    pc::clear_window();
    DRAWFRAME(1, 80, 1, 24);
    KEYBAR("F");
    DIVIDER();
    TITLESEPARATORS();
}

void STATUSPAGE(STRING86 S)
{
    DRAWFRAME(1, 80, 1, 24);

    title_window();
    colours(DFG);
    CENTERTEXT("         - Status Update Screen -          ", 4);
    pc::go_to_xy(3, 2);
    pc::write("LSD        MSD ");
    HEXDUMP(INST, 3, 3);
    HEXDUMP(ECHOTEXT(), 3, 4);

    WORKWINDOW();
    colours(DFG);
    pc::clear_window();
    DIVIDER();
    TITLESEPARATORS();
    for (const Integer row : {Integer{7}, Integer{9}, Integer{11}}) DRAWLINE("H", 3, 50, row, 0, SBA, light_horizontal);
    put(double_tee_right_single, 1, 13);
    DRAWLINE("H", 2, 79, 13, 0, SBA, light_horizontal);
    put(double_tee_left_single, 80, 13);
    put(tee_down, 52, 5);
    DRAWLINE("V", 52, 0, 6, 12, SBA, light_vertical);
    put(light_cross, 52, 13);
    DRAWLINE("V", 52, 0, 14, 23, SBA, light_vertical);
    put(tee_up, 52, 24);
    DRAWLINE("H", 54, 78, 15, 0, SBA, light_horizontal);

    const int length = UPDATE.length();
    // A channel's frequency, mode and tone at screen row `row`.
    const auto channel = [&S](Integer position, Integer row) {
        SHOWFREQ(S, position, 13, static_cast<Integer>(row - 5));
        SHOWMODE(S, static_cast<Integer>(position + 5), 31, static_cast<Integer>(row - 5));
        SHOWTONE(S, static_cast<Integer>(position + 4), 39, static_cast<Integer>(row - 5));
    };

    colours(DFG);
    write_at(4, 6, "Function");
    write_at(17, 6, "Frequency");
    write_at(32, 6, "Mode");
    write_at(43, 6, "Tone");
    colours(PFG);
    write_at(5, 8, "VFO A");
    write_at(5, 10, "VFO B");
    write_at(3, 12, "Clarifier");
    if (length >= 26) {
        channel(15, 8);
        channel(21, 10);
        channel(9, 12);
    }

    colours(PFG);
    write_at(57, 6, "Operating Frequency");
    FREQBOX();
    colours(DFG);
    write_at(54, 10, MULTSTRING(7, double_horizontal).view());
    pc::write(" Selected ");
    pc::write(MULTSTRING(8, double_horizontal).view());
    colours(PFG);
    write_at(55, 11, "Mode");
    write_at(64, 11, "Tone");
    write_at(72, 11, "Memory");
    SHOWFREQ(S, 2, 59, 3);
    if (length >= 8) {
        SHOWMODE(S, 7, 55, 7);
        SHOWTONE(S, 6, 60, 7);
        colours(SFG);
        write_at(74, 12, "0");
        pc::write_number(BCDTOINT(S[8]));
    }

    colours(PFG);
    for (Integer m = 0; m <= 9; ++m) {
        PString<255> label = "Memory 0";
        label += static_cast<Char>('0' + m);
        write_at(3, static_cast<Integer>(14 + m), label.view());
    }
    if (length == 86)
        for (Integer m = 0; m <= 9; ++m) channel(static_cast<Integer>(27 + 6 * m), static_cast<Integer>(14 + m));

    colours(DFG);
    write_at(55, 14, "Status Byte Information");
    static constexpr const char* flag_labels[8] = {"PTT:        ", "Ham/Gen:    ", "Transmit:   ", "Split:      ",
                                                   "VFO:        ", "Mem Recall: ", "Clarifier:  ", "Cat System: "};
    colours(PFG);
    for (Integer bit = 0; bit < 8; ++bit) write_at(54, static_cast<Integer>(16 + bit), flag_labels[bit]);
    SHOWSTATUSFLAGS();
    colours(DFG);
}

// ------------------------------------------------------------------ title panel

void TITLESEPARATORS()
{
    for (const Integer col : {Integer{18}, Integer{63}}) {
        put(tee_down, col, 1);
        DRAWLINE("V", col, 0, 2, 4, SBA, light_vertical);
        put(tee_up, col, 5);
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
