// The terminal's size: what is shown on a terminal too small for the 80x25
// screen, and the news of a new size (SIGWINCH) or of a resumption after a
// stop (SIGCONT), which come as signals.
#pragma once

#include <array>
#include <csignal>
#include <string>
#include <vector>

namespace pc {

// The lines shown on a terminal smaller than 80x25, each fitting its width,
// no more lines than it has rows.
std::vector<std::string> too_small_message(int columns, int rows);

// Notes SIGWINCH, and SIGCONT (the program resumed after it was stopped:
// the terminal showed the shell meanwhile, and curses, which put back only
// what it drew itself, does not know all the screen), while it lives (one
// watch at a time: a handler reaches only globals); the actions found are
// put back by stop() or at the end.  The signals are held back (blocked)
// meanwhile, and the real clock's wait lets them in: told between a refresh
// and the wait after it, they still end that wait.
class SizeSignalWatch {
public:
    SizeSignalWatch();
    ~SizeSignalWatch() { stop(); }
    SizeSignalWatch(const SizeSignalWatch&) = delete;
    SizeSignalWatch& operator=(const SizeSignalWatch&) = delete;

    // Whether a new size or a resumption was told since the last clear().
    bool signalled() const;
    // Whether a resumption was told since the last clear(): all of the
    // screen is to be drawn again.
    bool resumed() const;
    void clear();
    void stop();

private:
    std::array<struct sigaction, 2> previous_{};
    bool was_blocked_[2] = {false, false};
    bool watching_ = true;
};

}  // namespace pc
