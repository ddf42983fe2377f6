#include "pc/terminal_size.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pc/terminal.h"

namespace pc {
namespace {

// Greedy word wrapping; a newline forces a break, a word wider than the
// screen is cut.
std::vector<std::string> wrap_words(const std::string& text, int width)
{
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    const auto limit = static_cast<std::size_t>(width);
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > limit) lines.push_back(std::exchange(line, {}));
        while (word.size() > limit) {
            lines.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        line += (line.empty() ? "" : " ") + word;
        if (end < text.size() && text[end] == '\n') lines.push_back(std::exchange(line, {}));
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Set by the SIGWINCH handler of the one watch there is.
volatile std::sig_atomic_t size_signalled = 0;
void note_size_signal(int) { size_signalled = 1; }

}  // namespace

std::vector<std::string> too_small_message(int columns, int rows)
{
    const std::string needed = std::to_string(screen_columns) + "x" + std::to_string(screen_rows);
    const std::string found = std::to_string(columns) + "x" + std::to_string(rows);
    const std::array<std::string, 3> wordings = {
        "kova needs a terminal of at least " + needed + " characters;\nthis one is " + found +
            ".\nPlease enlarge the window or choose a smaller font.",
        "kova needs at least " + needed + "; this terminal is " + found + ".",
        "kova needs " + needed,
    };
    for (const std::string& text : wordings) {
        std::vector<std::string> lines = wrap_words(text, columns);
        if (lines.size() <= static_cast<std::size_t>(std::max(rows, 0))) return lines;
    }
    std::vector<std::string> lines = wrap_words(wordings.back(), columns);
    lines.resize(static_cast<std::size_t>(std::max(rows, 0)));
    return lines;
}

SizeSignalWatch::SizeSignalWatch()
{
    struct sigaction action {};
    action.sa_handler = note_size_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, &previous_);
    sigset_t size_signal, before;
    sigemptyset(&size_signal);
    sigaddset(&size_signal, SIGWINCH);
    ::pthread_sigmask(SIG_BLOCK, &size_signal, &before);
    was_blocked_ = sigismember(&before, SIGWINCH) == 1;
}

bool SizeSignalWatch::signalled() const
{
    if (size_signalled != 0) return true;
    // Told but held back until the next wait.
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGWINCH) == 1;
}

void SizeSignalWatch::clear() { size_signalled = 0; }

void SizeSignalWatch::stop()
{
    if (!watching_) return;
    watching_ = false;
    ::sigaction(SIGWINCH, &previous_, nullptr);
    if (!was_blocked_) {
        sigset_t size_signal;
        sigemptyset(&size_signal);
        sigaddset(&size_signal, SIGWINCH);
        ::pthread_sigmask(SIG_UNBLOCK, &size_signal, nullptr);
    }
}

}  // namespace pc
