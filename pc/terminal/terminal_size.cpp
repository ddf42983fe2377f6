#include "pc/terminal/terminal_size.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pc/terminal/terminal.h"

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

// The signals the watch notes, and the flags their handlers set.
constexpr std::array<int, 2> watched_signals = {SIGWINCH, SIGCONT};
volatile std::sig_atomic_t size_signalled = 0, resume_signalled = 0;
void note_signal(int sig) { (sig == SIGCONT ? resume_signalled : size_signalled) = 1; }

bool pending(int sig)
{
    sigset_t set;
    return ::sigpending(&set) == 0 && sigismember(&set, sig) == 1;
}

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
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t watched, before;
    sigemptyset(&watched);
    for (std::size_t i = 0; i < watched_signals.size(); ++i) {
        ::sigaction(watched_signals[i], &action, &previous_[i]);
        sigaddset(&watched, watched_signals[i]);
    }
    ::pthread_sigmask(SIG_BLOCK, &watched, &before);
    for (std::size_t i = 0; i < watched_signals.size(); ++i) was_blocked_[i] = sigismember(&before, watched_signals[i]) == 1;
}

// Told but held back until the next wait, too.
bool SizeSignalWatch::signalled() const { return size_signalled != 0 || pending(SIGWINCH) || resumed(); }

bool SizeSignalWatch::resumed() const { return resume_signalled != 0 || pending(SIGCONT); }

void SizeSignalWatch::clear()
{
    size_signalled = 0;
    resume_signalled = 0;
}

void SizeSignalWatch::stop()
{
    if (!watching_) return;
    watching_ = false;
    sigset_t unblock;
    sigemptyset(&unblock);
    for (std::size_t i = 0; i < watched_signals.size(); ++i) {
        ::sigaction(watched_signals[i], &previous_[i], nullptr);
        if (!was_blocked_[i]) sigaddset(&unblock, watched_signals[i]);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

}  // namespace pc
