// KOVAMENU: the main menu and its command keys.
//
// The main menu is the hub: it draws the list of operations, reads one key
// and runs the screen or the short CAT sequence for it, then returns; the
// main loop calls it again, so it is drawn afresh after every operation.
// With the rig-control bridge listening (modules/kovarig.h), a change that
// a network client asked for takes the place of a key: the menu carries it
// out instead and returns.  It stands on every screen module and on the
// bridge; none of them calls it.
#pragma once

void MAINMENU();
