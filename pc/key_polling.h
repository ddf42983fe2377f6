// The program polling the keyboard: when its key test may sleep, and when it
// is told of a key that is not there.
//
// Idle: a program that does nothing but ask for a key, again and again with
// no other wait between, is idle; its key test sleeps until the next event,
// key or interrupt, instead of spinning.  It is not idle while it is owed a
// pass for an interrupt it took, or has done visible work since its last key
// test: a terminal that polls its receive ring and the keyboard in turn takes
// one character a pass, so it must come back for each one that arrives, and
// keep going while characters wait.
//
// Passes owed: each interrupt taken owes the program one pass of its own (a
// key test that returns), except that timer ticks taken since its last pass
// share one: ticks that ran together while it waited are one wake-up to it,
// as a lone tick is.  Coming back after a long time elsewhere, no more than
// a receive ring's worth are owed.
//
// The hidden screen: while the terminal is too small to show the screen, a
// program that runs on its own, having sent to a port since it last read a
// key or waited for one (a scan, from its first step), is stopped as a key
// would stop it: its key test finds one.  There is no key to read, and the
// read waits for a real one, so nothing further goes to the radio until the
// screen can be seen again.  A wait for the operator's own key is told only
// of real keys.
#pragma once

#include <cstdint>

#include "pc/terminal/terminal.h"

namespace pc {

// What the program has visibly done: cells of the screen it changed, where
// it left the cursor.
struct WorkMark {
    std::uint64_t cell_changes = 0;
    int cursor_column = 0, cursor_row = 0;
    bool operator==(const WorkMark&) const = default;
};

class KeyPolling {
public:
    // An interrupt was taken; `tick`: the timer's.
    void interrupt_taken(bool tick);
    // The program waits in another way than by a key test.
    void other_wait() { after_failed_key_test_ = false; }
    // The program read a key or waited for one; the ports have sent
    // `bytes_sent` so far.
    void key_waited(std::uint64_t bytes_sent) { bytes_sent_at_key_wait_ = bytes_sent; }

    // Whether a key test that finds no key, with the program's work at
    // `work`, may sleep until the next event.
    bool may_sleep(const WorkMark& work) const;
    // The key test is over, a key waiting or not: its pass is given.
    void key_test_done(bool key_waiting, const WorkMark& work);
    // Whether a key test finds a key that is not there, the ports having
    // sent `bytes_sent` so far, on `terminal` (none: no screen to hide).
    bool stopped_by_hidden_screen(std::uint64_t bytes_sent, Terminal* terminal) const;

private:
    static constexpr std::uint64_t max_passes_owed = 1024;

    std::uint64_t passes_owed_ = 0;
    // A timer tick has been counted since the program's last pass: further
    // ticks owe it no pass of their own.
    bool tick_counted_since_pass_ = false;
    // The program's last wait was a key test that found no key.
    bool after_failed_key_test_ = false;
    WorkMark work_at_last_key_test_;
    // How many bytes the ports had sent when the program last read a key or
    // waited for one: with more sent since, it runs on its own.
    std::uint64_t bytes_sent_at_key_wait_ = 0;
};

}  // namespace pc
