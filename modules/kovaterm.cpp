#include "modules/kovaterm.h"

#include <array>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Char carriage_return = 0x0D;

// A function key: the lines it writes in the transmit window and the texts
// it sends, each by TNCSEND.
struct KeyAction {
    Char scan;
    std::array<const char*, 3> lines;
    std::array<const char*, 3> texts;
};

constexpr KeyAction key_actions[] = {
    {F1KEY, {"Help..."}, {"H"}},
    {F2KEY, {"Display TNC parameters..."}, {"DISP Z"}},
    {F3KEY, {"Monitor mode = ALL"}, {"M 6"}},
    {F4KEY, {"Start BAUDOT mode", "RTTY Baud rate = 45", "Wide Shift = OFF"}, {"BA", "RB 45", "WI OFF"}},
    {F5KEY, {"Stations Heard:"}, {"MH"}},
    {F6KEY, {"Start PACKET mode", "Set VHF OFF", "Set baud to 300"}, {"PA", "V OFF", "HB 300"}},
    {F7KEY, {"Start PACKET mode", "Set VHF ON", "Set baud to 1200"}, {"PA", "V ON", "HB 1200"}},
    {F8KEY, {"Disconnect."}, {"\x03" "D"}},
    {F9KEY, {"Start AMTOR mode..."}, {"AL"}},
    {F10KEY, {"Channel STATUS:"}, {"CS"}},
    {PGUPKEY, {"CONVERSE mode..."}, {"CONV"}},
    {PGDNKEY, {"COMMAND mode..."}, {"\x03"}},
};
static_assert(sizeof key_actions / sizeof key_actions[0] == 12);

// One of the two windows, in screen coordinates, with its text colour.
struct TermWindow {
    Integer left, top, right, bottom;
    const Integer& foreground;
};
const TermWindow receive_window{3, 6, 78, 17, TRFG};
const TermWindow transmit_window{3, 19, 78, 22, TTFG};

// A cursor position within a window, both from 1.
struct Position {
    Integer x = 1, y = 1;
};

// Makes the window the console's, in its colours, with the cursor at P.
void enter(const TermWindow& w, Position p)
{
    pc::window(w.left, w.top, w.right, w.bottom);
    COLOURS(w.foreground, DBG);
    pc::go_to_xy(p.x, p.y);
}

Position cursor()
{
    return {static_cast<Integer>(pc::where_x()), static_cast<Integer>(pc::where_y())};
}

void clear(const TermWindow& w)
{
    enter(w, {});
    pc::clear_window();
}

// Never written to either window.  DEL, typed with Ctrl-Backspace, still
// goes to the TNC: many take it, not BS, as their key to erase with.
bool hidden(Char ch)
{
    return ch == 0x00 || ch == 0x7F;
}

// The terminal's screen: drawn on entry; on the way out, however it goes,
// the frame gets its lower edge on row 24 back and the console its work
// window and colours.
struct TerminalScreen {
    TerminalScreen()
    {
        WORKWINDOW();
        pc::clear_window();
        pc::window(1, 1, 80, 5);
        CENTERTEXT(" -    Terminal Node Controller Screen    - ", 4);
        KEYBAR("T");
        DRAWLINE("H", 2, 79, 18, 0, SBA, LIGHTHORIZONTAL);
        PString<255> label = " ";
        label += UPARROW;
        label += " Receive ";
        label += DIAMOND;
        label += " Transmit ";
        label += DOWNARROW;
        label += " ";
        SCREENWRITE(label, 30, 18, PFG);
        clear(receive_window);
        clear(transmit_window);
    }

    ~TerminalScreen()
    {
        LOWEREDGE();
        WORKWINDOW();
        COLOURS(DFG, DBG);
    }

    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;
};

// While the terminal is open Ctrl-C is the TNC's key (it puts every TNC in
// command mode), sent like any other; on every way out it is the
// operator's break again.
struct CtrlCForTheTnc {
    CtrlCForTheTnc() { pc::set_break_ends_program(false); }
    ~CtrlCForTheTnc() { pc::set_break_ends_program(true); }
    CtrlCForTheTnc(const CtrlCForTheTnc&) = delete;
    CtrlCForTheTnc& operator=(const CtrlCForTheTnc&) = delete;
};

const KeyAction* action_of(Char scan)
{
    for (const KeyAction& a : key_actions)
        if (a.scan == scan) return &a;
    return nullptr;
}

}  // namespace

void TNCSEND(STRING86 S)
{
    for (int i = 1; i <= S.length(); ++i) {
        OUTCHAR(S[i], static_cast<Integer>(TCOMBASE));
        pc::delay_ms(TICD);
    }
    OUTCHAR(carriage_return, static_cast<Integer>(TCOMBASE));
    BEEP(1000);
}

void TNCTERMINAL()
{
    // A TNC unplugged and plugged in again meanwhile is taken up now, so
    // that what it says shows from the start.
    pc::look_for_serial_device(TCOMBASE);
    const TerminalScreen screen;
    const CtrlCForTheTnc ctrl_c;
    Position receive, transmit;

    CATACTIVE();
    CATSEND(CHECK, FULLREPLY);
    HEADERLINE();
    CATINACTIVE();

    bool ENDFLAG = false;
    do {
        enter(receive_window, receive);
        if (TCHARREADY()) {
            const Char ch = TINCHAR() & 0x7F;
            if (!hidden(ch)) pc::write_char(ch);
            receive = cursor();
        }

        if (KEYWAITING()) {
            enter(transmit_window, transmit);
            Char KEY = pc::read_key();
            bool clear_receive = false;
            if (KEY == 0) {
                KEY = pc::read_key();
                pc::go_to_xy(1, pc::where_y());
                if (KEY == ENDKEY) {
                    ENDFLAG = true;
                } else if (KEY == HOMEKEY) {
                    clear_receive = true;
                } else if (const KeyAction* action = action_of(KEY)) {
                    for (const char* text : action->lines)
                        if (text) pc::write_line(text);
                    for (const char* text : action->texts)
                        if (text) TNCSEND(text);
                }
            } else {
                OUTCHAR(KEY, static_cast<Integer>(TCOMBASE));
                if (!hidden(KEY)) pc::write_char(KEY);
                if (KEY == carriage_return) pc::write("\r\n");
            }
            transmit = cursor();
            if (clear_receive) {
                clear(receive_window);
                receive = {};
            }
        }
    } while (!ENDFLAG);
}
