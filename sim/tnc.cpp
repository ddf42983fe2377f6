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

enum class Verb {
    help, display, mycall, unproto, connect, disconnect, converse, monitor, mheard, cstatus,
    packet, vhf, hbaud, baudot, rbaud, wideshift, alisten,
};

struct Command {
    Verb verb;
    std::string_view name;
    std::string_view short_form;
};

// A short form is taken before any name that begins with it: C is CONNECT,
// CONV CONVERSE, CS CSTATUS.
constexpr std::array<Command, 18> commands{{
    {Verb::help, "HELP", "H"},
    {Verb::display, "DISPLAY", "DISP"},
    {Verb::mycall, "MYCALL", "MY"},
    {Verb::unproto, "UNPROTO", "U"},
    {Verb::connect, "CONNECT", "C"},
    {Verb::disconnect, "DISCONNECT", "D"},
    {Verb::converse, "CONVERSE", "CONV"},
    {Verb::converse, "K", "K"},
    {Verb::monitor, "MONITOR", "M"},
    {Verb::mheard, "MHEARD", "MH"},
    {Verb::cstatus, "CSTATUS", "CS"},
    {Verb::packet, "PACKET", "PA"},
    {Verb::vhf, "VHF", "V"},
    {Verb::hbaud, "HBAUD", "HB"},
    {Verb::baudot, "BAUDOT", "BA"},
    {Verb::rbaud, "RBAUD", "RB"},
    {Verb::wideshift, "WIDESHIFT", "WI"},
    {Verb::alisten, "ALISTEN", "AL"},
}};

constexpr const char* help_text =
    "Commands (any longer beginning of a name works too):\r\n"
    "  H    HELP          this list          DISP DISPLAY       all parameters\r\n"
    "  MY   MYCALL call   your callsign      U    UNPROTO path  unlinked lines to\r\n"
    "  C    CONNECT path  call a station     D    DISCONNECT    end the link\r\n"
    "  CONV CONVERSE, K   talk, Ctrl-C ends  CS   CSTATUS       channel status\r\n"
    "  M    MONITOR n     frames shown, 0-6  MH   MHEARD        stations heard\r\n"
    "  PA   PACKET        packet mode        HB   HBAUD n       300 or 1200 baud\r\n"
    "  V    VHF ON|OFF    VHF or HF packet   BA   BAUDOT        Baudot RTTY mode\r\n"
    "  RB   RBAUD n       45 50 57 75 100    WI   WIDESHIFT     ON or OFF\r\n"
    "  AL   ALISTEN       AMTOR, listening\r\n"
    "A path: a callsign, then VIA and up to 8 digipeaters (C K0DEMO VIA RELAY1).\r\n";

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

// Whether a station is one of the made-up ones on the air, which answer a call.
bool on_the_air(std::string_view call)
{
    return std::any_of(packet_frames.begin(), packet_frames.end(), [&](const Frame& f) { return call == f.from; });
}

bool letter_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A callsign as typed (already upper case), with its SSID as a number and
// -0 left out; nothing when it is not one.
std::optional<std::string> callsign(std::string_view word)
{
    const std::size_t dash = word.find('-');
    const std::string_view base = word.substr(0, dash);
    if (base.empty() || base.size() > 6 || !std::all_of(base.begin(), base.end(), letter_or_digit)) return std::nullopt;
    if (dash == std::string_view::npos) return std::string(base);
    const std::string_view ssid = word.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2 || !std::all_of(ssid.begin(), ssid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int number = std::stoi(std::string(ssid));
    if (number > 15) return std::nullopt;
    return number == 0 ? std::string(base) : std::string(base) + "-" + std::to_string(number);
}

// A station and the digipeaters on the way to it.
struct Path {
    std::string to;
    std::vector<std::string> via;

    std::string text() const
    {
        std::string text = to;
        for (std::size_t i = 0; i < via.size(); ++i) text += (i == 0 ? " VIA " : ",") + via[i];
        return text;
    }
};

constexpr std::size_t max_digipeaters = 8;

// The path in words[from...]: a callsign, then VIA or V and the
// digipeaters, by blanks or commas; nothing when that is not what they say.
std::optional<Path> path_of(const std::vector<std::string>& words, std::size_t from)
{
    if (words.size() <= from) return std::nullopt;
    std::optional<std::string> to = callsign(words[from]);
    if (!to) return std::nullopt;
    Path path{*to, {}};
    if (words.size() == from + 1) return path;
    if (words[from + 1] != "VIA" && words[from + 1] != "V") return std::nullopt;
    for (std::size_t i = from + 2; i < words.size(); ++i) {
        std::string_view rest = words[i];
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            if (!piece.empty()) {
                const std::optional<std::string> digipeater = callsign(piece);
                if (!digipeater) return std::nullopt;
                path.via.push_back(*digipeater);
            }
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    if (path.via.empty() || path.via.size() > max_digipeaters) return std::nullopt;
    return path;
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

// A callsign parameter: shown, or set to a callsign (MYCALL) or a path (UNPROTO).
std::string call_parameter(std::string_view name, std::string& value, const std::vector<std::string>& words, bool path)
{
    if (words.size() > 1) {
        std::optional<std::string> given;
        if (path) {
            if (const std::optional<Path> p = path_of(words, 1)) given = p->text();
        } else if (words.size() == 2) {
            given = callsign(words[1]);
        }
        if (!given)
            return line("?" + std::string(name) + (path ? " takes a callsign, then VIA and up to 8 digipeaters"
                                                        : " takes a callsign: 1 to 6 letters and digits, -1 to -15 after"));
        value = *given;
    }
    return line(std::string(name) + " " + value);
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
            const std::string sent = std::move(command_line_);
            command_line_.clear();
            line_goes_out(sent, time_us);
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
            line_goes_out(command_line_, time_us);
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
                 line(padded("MYCALL", 10) + padded(state_.mycall, 10) + padded("ECHO", 10) + "ON") +
                 line(padded("UNPROTO", 10) + state_.unproto);
        break;
    case Verb::mycall: answer = call_parameter("MYCALL", state_.mycall, words, false); break;
    case Verb::unproto: answer = call_parameter("UNPROTO", state_.unproto, words, true); break;
    case Verb::connect: answer = connect(words, time_us); break;
    case Verb::monitor:
        answer = number_parameter("MONITOR", state_.monitor, words, std::array{0, 1, 2, 3, 4, 5, 6}, "0 to 6");
        break;
    case Verb::baudot:
        // Out of packet mode there is no link.
        if (state_.link != LinkState::none) answer = line("*** DISCONNECTED");
        end_link();
        state_.mode = TncMode::baudot;
        answer += line("Now " + rtty_air(state_));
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
    case Verb::disconnect:
        if (state_.link == LinkState::none) {
            answer = line("No link to end: not connected");
        } else {
            end_link();
            answer = line("*** DISCONNECTED");
        }
        break;
    case Verb::alisten:
        if (state_.link != LinkState::none) answer = line("*** DISCONNECTED");
        end_link();
        state_.mode = TncMode::amtor;
        answer += line("Now AMTOR, listening");
        break;
    case Verb::cstatus:
        switch (state_.mode) {
        case TncMode::packet:
            answer = line("Link: " + link_words() + "   Air: " + packet_air(state_) + "   Monitor: " + std::to_string(state_.monitor));
            break;
        case TncMode::baudot: answer = line("Link: receiving   Air: " + rtty_air(state_)); break;
        case TncMode::amtor: answer = line("Link: listening   Air: AMTOR"); break;
        }
        break;
    case Verb::converse:
        state_.converse = true;
        answer = line(state_.link == LinkState::connected
                          ? "Converse with " + state_.link_call + ": each line goes to it; Ctrl-C ends"
                          : "Converse: each line goes out unlinked to " + state_.unproto + "; Ctrl-C ends");
        break;
    }
    return answer + prompt();
}

std::string Tnc::connect(const std::vector<std::string>& words, std::int64_t time_us)
{
    if (words.size() == 1) return line("Link: " + link_words());
    if (state_.mode != TncMode::packet) return line("?CONNECT is for packet mode: PA first");
    if (state_.link != LinkState::none) return line("?Link: " + link_words() + "; D ends it");
    const std::optional<Path> path = path_of(words, 1);
    if (!path) return line("?CONNECT takes a callsign, then VIA and up to 8 digipeaters");

    state_.link = LinkState::calling;
    state_.link_call = path->to;
    const bool answers = on_the_air(path->to) && std::all_of(path->via.begin(), path->via.end(), on_the_air);
    if (answers)
        expect({time_us + link_answer_us,
                "*** CONNECTED to " + path->text() + "\r\n" + path->to + ": Hello " + state_.mycall +
                    ", this made-up station copies back\r\n" + "every line you send; B or BYE ends the link.",
                LinkState::connected});
    else
        expect({time_us + connect_time_out_us, "*** retry count exceeded\r\n*** DISCONNECTED", LinkState::none});
    return line("Calling " + path->text());
}

std::string Tnc::link_words() const
{
    switch (state_.link) {
    case LinkState::calling: return "calling " + state_.link_call;
    case LinkState::connected: return "connected to " + state_.link_call;
    case LinkState::none: break;
    }
    return "not connected";
}

void Tnc::end_link()
{
    state_.link = LinkState::none;
    state_.link_call.clear();
    link_events_.clear();
}

void Tnc::line_goes_out(const std::string& sent, std::int64_t time_us)
{
    if (state_.link != LinkState::connected) return;  // unlinked, where nothing answers
    const std::vector<std::string> words = command_words(sent);
    if (words.empty()) return;
    const std::string& call = state_.link_call;
    if (words.size() == 1 && (words[0] == "B" || words[0] == "BYE"))
        expect({time_us + link_answer_us, "73 " + state_.mycall + " de " + call + "\r\n*** DISCONNECTED", LinkState::none});
    else
        expect({time_us + link_answer_us, call + " copies: " + sent, LinkState::connected});
}

void Tnc::expect(LinkEvent event)
{
    const auto later = std::upper_bound(link_events_.begin(), link_events_.end(), event.at_us,
                                        [](std::int64_t at_us, const LinkEvent& e) { return at_us < e.at_us; });
    link_events_.insert(later, std::move(event));
}

// The link's next event, due now: its state changes first, so that the
// prompt after the text is the mode's from then on.
std::string Tnc::link_event()
{
    const LinkEvent event = std::move(link_events_.front());
    link_events_.erase(link_events_.begin());
    if (event.link_after == LinkState::connected && state_.link == LinkState::calling) {
        // Connected: converse mode with the station, as a TNC goes.
        state_.converse = true;
        command_line_.clear();
    }
    if (event.link_after == LinkState::none) {
        if (state_.converse) command_line_.clear();
        state_.converse = false;
        end_link();
    }
    state_.link = event.link_after;
    return unasked(event.text);
}

std::string Tnc::unasked(const std::string& text) const
{
    return (at_line_start_ ? "" : "\r\n") + text + "\r\n" + prompt() + (state_.converse ? "" : command_line_);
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
    std::optional<std::int64_t> next;
    for (const std::optional<std::int64_t> at_us :
         {sign_on_us_, next_traffic_us_, link_events_.empty() ? std::nullopt : std::optional(link_events_.front().at_us)})
        if (at_us && (!next || *at_us < *next)) next = at_us;
    return next;
}

std::vector<TimedByte> Tnc::wake(std::int64_t time_us)
{
    // Whatever is due, in the order it came due; at the same time the
    // sign-on first, then the link, then the air.
    std::string text;
    for (std::optional<std::int64_t> due = next_wake_us(); due && *due <= time_us; due = next_wake_us()) {
        if (sign_on_us_ == due) {
            sign_on_us_.reset();
            text += "\r\n" + std::string(sign_on_text) + prompt();
        } else if (!link_events_.empty() && link_events_.front().at_us == *due) {
            text += link_event();
        } else {
            text += traffic(time_us);
            // Gaps of half to one and a half times the mean, in a fixed order.
            const std::int64_t mean = *settings_.traffic_interval_us;
            const std::uint32_t spread = (traffic_count_ * 2654435761u >> 16) % 101;
            next_traffic_us_ = *next_traffic_us_ + mean / 2 + mean * spread / 100;
        }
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
    return unasked(shown);
}

std::vector<TimedByte> Tnc::send(std::string_view text, std::int64_t from_us)
{
    std::vector<TimedByte> timed;
    std::int64_t start_us = std::max(from_us, transmitter_free_us_);
    for (const char c : text) {
        timed.push_back({start_us, static_cast<std::uint8_t>(c)});
        start_us += tnc_byte_time_us;
    }
    if (!timed.empty()) {
        transmitter_free_us_ = start_us;
        at_line_start_ = text.back() == '\n';
    }
    return timed;
}

}  // namespace sim
