// The terminal's size: what is shown on a terminal too small for the 80x25
// screen, and the news of a new size (SIGWINCH), which comes as a signal.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace pc {

// The lines shown on a terminal smaller than 80x25, each fitting its width,
// no more lines than it has rows.
std::vector<std::string> too_small_message(int columns, int rows);

// Notes SIGWINCH while it lives (one watch at a time: a handler reaches only
// globals); the action found is put back by stop() or at the end.  The
// signal is held back (blocked) meanwhile, and the real clock's wait lets it
// in: told between a refresh and the wait after it, it still ends that wait.
class SizeSignalWatch {
public:
    SizeSignalWatch();
    ~SizeSignalWatch() { stop(); }
    SizeSignalWatch(const SizeSignalWatch&) = delete;
    SizeSignalWatch& operator=(const SizeSignalWatch&) = delete;

    // Whether a new size was told since the last clear().
    bool signalled() const;
    void clear();
    void stop();

private:
    struct sigaction previous_ {};
    bool was_blocked_ = false;
    bool watching_ = true;
};

}  // namespace pc
