// curses, for the stand-in's files that draw or read through it.  Include
// it after every other header: curses defines macros that clash with names
// in the standard headers.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
