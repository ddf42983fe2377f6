// Reading and writing the simulated radio's state file (format in the header).
//
// Each line is split into words, upper-cased, and read by its first word.
// The file is read into a copy of the state, which replaces the caller's only
// when every line was good.
#include "sim/ft767_state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace sim {

namespace {

std::string channel_text(const Channel& channel)
{
    return std::to_string(channel.freq_10hz) + " " + std::string(mode_name(channel.mode)) + " " +
           std::to_string(channel.tone_code);
}

std::string state_text(const RadioState& s)
{
    std::string text = "# Simulated FT-767GX. Channels: frequency in 10 Hz units, mode, tone code (0: none).\n";
    text += "VFO A " + channel_text(s.vfo_a) + "\n";
    text += "VFO B " + channel_text(s.vfo_b) + "\n";
    for (std::size_t m = 0; m < memory_count; ++m) {
        text += "MEM " + std::to_string(m) + " " + channel_text(s.memories[m]) + "\n";
    }
    text += std::string("CLARIFIER ") + (s.clarifier_on ? "ON " : "OFF ") + channel_text(s.clarifier) + "\n";
    const char* operating = s.operating == Operating::vfo_a ? "A" : s.operating == Operating::vfo_b ? "B" : "MEM";
    text += std::string("OPERATING ") + operating + "\n";
    text += "SELECTED " + std::to_string(s.memory_number) + "\n";
    text += std::string("SPLIT ") + (s.split ? "ON" : "OFF") + "\n";
    text += std::string("COVERAGE ") + (s.general_coverage ? "GENERAL" : "HAM") + "\n";
    return text;
}

bool write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The whole file; a missing file reads as empty.  Opened without waiting,
// as a FIFO would have it wait for a writer.
bool read_file(const std::string& path, std::string& text, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = "cannot read " + path + ": it is not a plain file";
        return false;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    const int read_error = n < 0 ? errno : 0;
    ::close(fd);
    if (read_error != 0) {
        error = "cannot read " + path + ": " + std::strerror(read_error);
        return false;
    }
    return true;
}

// Text from the file as a message shows it: printable ASCII as it is, every
// other byte as \xHH.
std::string escaped(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        }
    }
    return shown;
}

std::vector<std::string> upper_words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        words.push_back(word);
    }
    return words;
}

std::optional<std::uint32_t> number(const std::string& word, std::uint32_t max)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value > max) return std::nullopt;
    return value;
}

std::optional<bool> on_off(const std::string& word)
{
    if (word == "ON") return true;
    if (word == "OFF") return false;
    return std::nullopt;
}

// Reads "FREQ MODE TONE" from words[first..first+2].  Returns what is wrong, or nothing.
std::optional<std::string> read_channel(const std::vector<std::string>& words, std::size_t first, Channel& channel)
{
    if (words.size() != first + 3) return "expected a frequency, a mode and a tone code";
    const auto freq = number(words[first], max_freq_10hz);
    if (!freq) return "frequency is not a number of 10 Hz units up to " + std::to_string(max_freq_10hz);
    const auto mode = mode_from_name(words[first + 1]);
    if (!mode) return "mode is not LSB, USB, CW, AM, FM or FSK";
    const auto tone = number(words[first + 2], 255);
    if (!tone) return "tone code is not a number 0-255";
    channel = {*freq, *mode, static_cast<std::uint8_t>(*tone)};
    return std::nullopt;
}

// Applies one line to STATE.  Returns what is wrong, or nothing.
std::optional<std::string> read_line(const std::vector<std::string>& words, RadioState& state)
{
    const std::string& key = words[0];
    if (key == "VFO") {
        if (words.size() < 2 || (words[1] != "A" && words[1] != "B")) return "expected VFO A or VFO B";
        return read_channel(words, 2, words[1] == "A" ? state.vfo_a : state.vfo_b);
    }
    if (key == "MEM") {
        const auto m = words.size() < 2 ? std::nullopt : number(words[1], memory_count - 1);
        if (!m) return "expected a memory number 0-9";
        return read_channel(words, 2, state.memories[*m]);
    }
    if (key == "CLARIFIER") {
        const auto on = words.size() < 2 ? std::nullopt : on_off(words[1]);
        if (!on) return "expected CLARIFIER ON or OFF, then a channel";
        if (auto wrong = read_channel(words, 2, state.clarifier)) return wrong;
        state.clarifier_on = *on;
        return std::nullopt;
    }
    if (words.size() != 2) return "expected one value after " + key;
    const std::string& value = words[1];
    if (key == "OPERATING") {
        if (value == "A") state.operating = Operating::vfo_a;
        else if (value == "B") state.operating = Operating::vfo_b;
        else if (value == "MEM") state.operating = Operating::memory;
        else return "expected OPERATING A, B or MEM";
        return std::nullopt;
    }
    if (key == "SELECTED") {
        const auto m = number(value, memory_count - 1);
        if (!m) return "expected a memory number 0-9";
        state.memory_number = static_cast<std::uint8_t>(*m);
        return std::nullopt;
    }
    if (key == "SPLIT") {
        const auto on = on_off(value);
        if (!on) return "expected SPLIT ON or OFF";
        state.split = *on;
        return std::nullopt;
    }
    if (key == "COVERAGE") {
        if (value != "HAM" && value != "GENERAL") return "expected COVERAGE HAM or GENERAL";
        state.general_coverage = value == "GENERAL";
        return std::nullopt;
    }
    return "unknown item " + key;
}

}  // namespace

bool save_state(const RadioState& state, const std::string& path, std::string& error)
{
    const std::string temp_path = path + ".tmp";
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot create " + temp_path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = write_all(fd, state_text(state)) && ::fsync(fd) == 0;
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = "cannot write " + temp_path + ": " + std::strerror(written ? errno : write_errno);
        ::unlink(temp_path.c_str());
        return false;
    }
    if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp_path + " to " + path + ": " + std::strerror(errno);
        ::unlink(temp_path.c_str());
        return false;
    }
    return true;
}

bool load_state(RadioState& state, const std::string& path, std::string& error)
{
    std::string text;
    if (!read_file(path, text, error)) return false;

    RadioState loaded = state;
    std::istringstream lines(text);
    int line_number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> words = upper_words(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (const auto wrong = read_line(words, loaded)) {
            error = path + ":" + std::to_string(line_number) + ": " + escaped(*wrong) + ": \"" + escaped(line) + "\"";
            return false;
        }
    }
    state = loaded;
    return true;
}

}  // namespace sim
