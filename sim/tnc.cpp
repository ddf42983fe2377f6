// The simulated multimode TNC: the link's two modes, the commands and what
// the air brings.  How the link behaves is drawn in tnc.h.
#include "sim/tnc.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "sim/command_words.h"

namespace sim {

namespace {

constexpr std::uint8_t ctrl_c = 0x03, backspace = 0x08, carriage_return = 0x0D, del = 0x7F;
constexpr std::size_t max_line = 128;
constexpr const char* my_call = "N0CALL";

enum class Verb { help, display, monitor, baudot, rbaud, wideshift, mheard, packet, vhf, hbaud, disconnect, alisten, cstatus, converse };

struct Command {
    Verb verb;
    std::string_view name;
    std::string_view short_form;
};

constexpr std::array<Command, 14> commands{{
    {Verb::help, "HELP", "H"},
    {Verb::display, "DISPLAY", "DISP"},
    {Verb::monitor, "MONITOR", "M"},
    {Verb::baudot, "BAUDOT", "BA"},
    {Verb::rbaud, "RBAUD", "RB"},
    {Verb::wideshift, "WIDESHIFT", "WI"},
    {Verb::mheard, "MHEARD", "MH"},
    {Verb::packet, "PACKET", "PA"},
    {Verb::vhf, "VHF", "V"},
    {Verb::hbaud, "HBAUD", "HB"},
    {Verb::disconnect, "DISCONNECT", "D"},
    {Verb::alisten, "ALISTEN", "AL"},
    {Verb::cstatus, "CSTATUS", "CS"},
    {Verb::converse, "CONVERSE", "CONV"},
}};

constexpr const char* help_text =
    "Commands (any longer beginning of a name works too):\r\n"
    "  H    HELP        this list           DISP DISPLAY     all parameters\r\n"
    "  M    MONITOR n   frames shown, 0-6   MH   MHEARD      stations heard\r\n"
    "  PA   PACKET      packet mode         HB   HBAUD n     300 or 1200 baud\r\n"
    "  V    VHF ON|OFF  VHF or HF packet    BA   BAUDOT      Baudot RTTY mode\r\n"
    "  RB   RBAUD n     45 50 57 75 100     WI   WIDESHIFT   ON or OFF\r\n"
    "  AL   ALISTEN     AMTOR, listening    CS   CSTATUS     channel status\r\n"
    "  CONV CONVERSE    talk, Ctrl-C ends   D    DISCONNECT  end the link\r\n";

constexpr const char* sign_on_text =
    "KOVA simulated multimode TNC: packet, Baudot RTTY, AMTOR\r\n"
    "Nothing goes on the air; every station it hears is made up.\r\n"
    "H lists the commands.\r\n";

// What the air brings, by mode: made-up stations only.
struct Frame {
    const char* from;
    const char* rest;
};
constexpr std::array<Frame, 5> packet_frames{{
    {"K0DEMO", ">BEACON: KOVA demo network, all stations here are made up"},
    {"W0TEST-2", ">CQ,RELAY1*: Anyone on for a test contact?"},
    {"N0MAIL", ">MAIL: Mail waiting for K0DEMO W0TEST"},
    {"K0DEMO-7", ">W0TEST-2: Good copy here, signals steady"},
    {"RELAY1", ">ID: RELAY1 digipeater, made up like the rest"},
}};
constexpr std::array<const char*, 3> rtty_lines{{
    "RYRYRYRYRY CQ CQ CQ DE K0DEMO K0DEMO K0DEMO PSE K",
    "W0TEST DE K0DEMO TNX FER CALL UR RST 579 579 HW CPY? BK",
    "K0DEMO DE W0TEST SOLID COPY HERE 73 ES GUD DX SK",
}};
constexpr std::array<const char*, 2> amtor_lines{{
    "FEC DE W0TEST  MADE-UP BULLETIN NR 1  NOTHING HERE IS REAL",
    "ZCZC  K0DEMO  TEST TRAFFIC FOR THE KOVA DEMO  NNNN",
}};

// The short form itself, or any beginning of the name at least as long.
const Command* command_named(std::string_view word)
{
    for (const Command& c : commands)
        if (word == c.short_form) return &c;
    for (const Command& c : commands)
        if (word.size() >= c.short_form.size() && c.name.starts_with(word)) return &c;
    return nullptr;
}

const char* on_off(bool on) { return on ? "ON" : "OFF"; }

std::string line(const std::string& text) { return text + "\r\n"; }

// A switch parameter: shown, or set from ON or OFF.
std::string switch_parameter(std::string_view name, bool& value, const std::vector<std::string>& words)
{
    if (words.size() > 1) {
        if (words[1] != "ON" && words[1] != "OFF") return line("?" + std::string(name) + " takes ON or OFF");
        value = words[1] == "ON";
    }
    return line(std::string(name) + " " + on_off(value));
}

// A number parameter: shown, or set to one of the allowed values.
template <std::size_t N>
std::string number_parameter(std::string_view name, int& value, const std::vector<std::string>& words,
                             const std::array<int, N>& allowed, const char* allowed_text)
{
    if (words.size() > 1) {
        const auto it = std::find_if(allowed.begin(), allowed.end(), [&](int v) { return std::to_string(v) == words[1]; });
        if (it == allowed.end()) return line("?" + std::string(name) + " takes " + allowed_text);
        value = *it;
    }
    return line(std::string(name) + " " + std::to_string(value));
}

std::string mode_name(TncMode mode)
{
    switch (mode) {
    case TncMode::baudot: return "BAUDOT";
    case TncMode::amtor: return "AMTOR";
    case TncMode::packet: break;
    }
    return "PACKET";
}

std::string padded(std::string text, std::size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

std::string packet_air(const TncState& s)
{
    return "packet " + std::to_string(s.hf_baud) + " baud, " + (s.vhf ? "VHF" : "HF");
}

std::string rtty_air(const TncState& s)
{
    return "Baudot RTTY " + std::to_string(s.rtty_baud) + " baud, " + (s.wide_shift ? "wide" : "narrow") + " shift";
}

}  // namespace

Tnc::Tnc(TncSettings settings) : settings_(settings) {}

void Tnc::set_computer_ready(bool ready, std::int64_t time_us)
{
    if (ready && !computer_ready_) {
        sign_on_us_ = time_us + sign_on_delay_us;
        if (!next_traffic_us_ && settings_.traffic_interval_us) next_traffic_us_ = time_us + *settings_.traffic_interval_us;
    }
    if (!ready) sign_on_us_.reset();
    computer_ready_ = ready;
}

std::vector<TimedByte> Tnc::hear(std::uint8_t byte, std::int64_t time_us)
{
    if (!line_is_right()) return {};
    const std::int64_t answer_us = time_us + tnc_turnaround_us;
    switch (byte) {
    case ctrl_c:
        // Command mode, said with its prompt, as a TNC answers the break.
        state_.converse = false;
        command_line_.clear();
        return send("\r\n" + prompt(), answer_us);
    case carriage_return: {
        if (state_.converse) {
            command_line_.clear();
            return send("\r\n", answer_us);
        }
        const std::string answer = carry_out(command_line_, time_us);
        command_line_.clear();
        return send("\r\n" + answer, answer_us);
    }
    case backspace:
    case del:
        if (command_line_.empty()) return {};
        command_line_.pop_back();
        return send("\b \b", answer_us);
    default:
        if (byte < 0x20 || byte > 0x7E) return {};
        // A full line goes out by itself in converse mode; a full command
        // line takes nothing more.
        if (command_line_.size() >= max_line) {
            if (!state_.converse) return {};
            command_line_.clear();
        }
        command_line_ += static_cast<char>(byte);
        return send(std::string(1, static_cast<char>(byte)), answer_us);
    }
}

std::string Tnc::prompt() const
{
    return state_.converse ? "" : mode_name(state_.mode) + ">";
}

std::string Tnc::carry_out(std::string_view command_line, std::int64_t time_us)
{
    const std::vector<std::string> words = command_words(command_line);
    if (words.empty()) return prompt();
    ++command_count_;
    last_command_ = std::string(command_line);

    const Command* command = command_named(words[0]);
    if (!command) return line("?unknown command " + words[0] + " (H lists them)") + prompt();

    std::string answer;
    switch (command->verb) {
    case Verb::help: answer = help_text; break;
    case Verb::display:
        answer = line(padded("MODE", 10) + padded(mode_name(state_.mode), 10) + padded("MONITOR", 10) + std::to_string(state_.monitor)) +
                 line(padded("HBAUD", 10) + padded(std::to_string(state_.hf_baud), 10) + padded("VHF", 10) + on_off(state_.vhf)) +
                 line(padded("RBAUD", 10) + padded(std::to_string(state_.rtty_baud), 10) + padded("WIDESHIFT", 10) + on_off(state_.wide_shift)) +
                 line(padded("MYCALL", 10) + padded(my_call, 10) + padded("ECHO", 10) + "ON");
        break;
    case Verb::monitor:
        answer = number_parameter("MONITOR", state_.monitor, words, std::array{0, 1, 2, 3, 4, 5, 6}, "0 to 6");
        break;
    case Verb::baudot:
        state_.mode = TncMode::baudot;
        answer = line("Now " + rtty_air(state_));
        break;
    case Verb::rbaud:
        answer = number_parameter("RBAUD", state_.rtty_baud, words, std::array{45, 50, 57, 75, 100}, "45, 50, 57, 75 or 100");
        break;
    case Verb::wideshift: answer = switch_parameter("WIDESHIFT", state_.wide_shift, words); break;
    case Verb::mheard: answer = heard_list(time_us); break;
    case Verb::packet:
        state_.mode = TncMode::packet;
        answer = line("Now " + packet_air(state_));
        break;
    case Verb::vhf: answer = switch_parameter("VHF", state_.vhf, words); break;
    case Verb::hbaud: answer = number_parameter("HBAUD", state_.hf_baud, words, std::array{300, 1200}, "300 or 1200"); break;
    case Verb::disconnect: answer = line("No link to end: not connected"); break;
    case Verb::alisten:
        state_.mode = TncMode::amtor;
        answer = line("Now AMTOR, listening");
        break;
    case Verb::cstatus:
        switch (state_.mode) {
        case TncMode::packet:
            answer = line("Link: not connected   Air: " + packet_air(state_) + "   Monitor: " + std::to_string(state_.monitor));
            break;
        case TncMode::baudot: answer = line("Link: receiving   Air: " + rtty_air(state_)); break;
        case TncMode::amtor: answer = line("Link: listening   Air: AMTOR"); break;
        }
        break;
    case Verb::converse:
        state_.converse = true;
        answer = line("Converse: what you type goes out line by line; Ctrl-C ends");
        break;
    }
    return answer + prompt();
}

std::string Tnc::heard_list(std::int64_t time_us) const
{
    if (heard_.empty()) return line("No stations heard yet");
    std::string list = line("Stations heard, latest first:");
    std::vector<Heard> latest_first = heard_;
    std::sort(latest_first.begin(), latest_first.end(), [](const Heard& a, const Heard& b) { return a.last_us > b.last_us; });
    for (const Heard& h : latest_first) {
        const std::int64_t ago_s = (time_us - h.last_us) / 1'000'000;
        char text[80];
        std::snprintf(text, sizeof text, "  %-10s %3lld:%02lld ago  %d frame%s", h.call.c_str(), static_cast<long long>(ago_s / 60),
                      static_cast<long long>(ago_s % 60), h.frames, h.frames == 1 ? "" : "s");
        list += line(text);
    }
    return list;
}

std::optional<std::int64_t> Tnc::next_wake_us() const
{
    if (sign_on_us_ && next_traffic_us_) return std::min(*sign_on_us_, *next_traffic_us_);
    return sign_on_us_ ? sign_on_us_ : next_traffic_us_;
}

std::vector<TimedByte> Tnc::wake(std::int64_t time_us)
{
    std::string text;
    if (sign_on_us_ && *sign_on_us_ <= time_us) {
        sign_on_us_.reset();
        text += "\r\n" + std::string(sign_on_text) + prompt();
    }
    if (next_traffic_us_ && *next_traffic_us_ <= time_us) {
        text += traffic(time_us);
        // Gaps of half to one and a half times the mean, in a fixed order.
        const std::int64_t mean = *settings_.traffic_interval_us;
        const std::uint32_t spread = (traffic_count_ * 2654435761u >> 16) % 101;
        next_traffic_us_ = *next_traffic_us_ + mean / 2 + mean * spread / 100;
    }
    if (!computer_ready_ || !line_is_right()) return {};
    return send(text, time_us);
}

std::string Tnc::traffic(std::int64_t time_us)
{
    const std::uint32_t n = traffic_count_++;
    std::string shown;
    switch (state_.mode) {
    case TncMode::packet: {
        const Frame& frame = packet_frames[n % packet_frames.size()];
        auto it = std::find_if(heard_.begin(), heard_.end(), [&](const Heard& h) { return h.call == frame.from; });
        if (it == heard_.end()) it = heard_.insert(heard_.end(), Heard{frame.from, time_us, 0});
        it->last_us = time_us;
        ++it->frames;
        if (state_.monitor > 0) shown = std::string(frame.from) + frame.rest;
        break;
    }
    case TncMode::baudot: shown = rtty_lines[n % rtty_lines.size()]; break;
    case TncMode::amtor: shown = amtor_lines[n % amtor_lines.size()]; break;
    }
    if (shown.empty()) return {};
    // Shown on a line of its own; a command being typed is offered again.
    return "\r\n" + shown + "\r\n" + prompt() + (state_.converse ? "" : command_line_);
}

std::vector<TimedByte> Tnc::send(std::string_view text, std::int64_t from_us)
{
    std::vector<TimedByte> timed;
    std::int64_t start_us = std::max(from_us, transmitter_free_us_);
    for (const char c : text) {
        timed.push_back({start_us, static_cast<std::uint8_t>(c)});
        start_us += tnc_byte_time_us;
    }
    if (!timed.empty()) transmitter_free_us_ = start_us;
    return timed;
}

}  // namespace sim
