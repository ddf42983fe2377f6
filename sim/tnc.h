// A simulated multimode TNC (packet, Baudot RTTY, AMTOR) as its terminal
// port sees it: 1200 baud, 8 data bits, no parity, 1 stop bit.
//
// Like the radio model it never reads a clock: it hears bytes with their
// times and answers with timed bytes.  It also speaks unasked: a sign-on
// when the computer side comes (DTR, or a client on the pseudo-terminal),
// and now and then what it hears on the air.
//
// Two modes of the link, as on a real TNC:
//
//     mode       heard                    TNC does                         sends
//     command    a printable character    adds it to the command line      its echo
//     command    BS or DEL                takes the last one back          BS blank BS
//     command    CR                       carries the command line out     CR LF, the answer, the prompt
//     command    Ctrl-C                   drops the command line           -
//     command    the 129th character      nothing: the line is full        -
//     converse   a printable character    keeps it for the air             its echo
//                                         (a full line of 128 goes out)
//     converse   CR                       the line goes out                CR LF
//     converse   Ctrl-C                   back to command mode             -
//
// LF and other control characters are ignored.  The prompt names the
// operating mode ("PACKET>").  Commands are words with an argument or two,
// in any case, each with a short form (H, DISP, MY, U, C, D, CONV or K, M,
// MH, CS, PA, V, HB, BA, RB, WI, AL); any longer beginning of the full name
// works too.  A callsign is 1 to 6 letters and digits with an SSID of -1 to
// -15 after, -0 the same as none; a path (CONNECT, UNPROTO) a callsign with
// VIA or V and up to 8 digipeaters, by blanks or commas.
//
// The packet link, to stations that are made up: those the air brings (the
// traffic below), called directly or through digipeaters of those alone,
// answer; any other call never is.  Every step takes a fixed time, so a run
// is the same each time:
//
//     link       event                              TNC does                    shows
//     none       CONNECT path, in packet mode       calls                       Calling path
//     calling    link_answer_us, a made-up station  converse mode with it       *** CONNECTED to path, its greeting
//     calling    connect_time_out_us, anyone else   gives up                    *** retry count exceeded, *** DISCONNECTED
//     connected  a converse line                    sends it                    link_answer_us later, the line copied back
//     connected  the converse line B or BYE         sends it                    link_answer_us later, 73, *** DISCONNECTED,
//                                                                               the prompt: command mode
//     calling,   DISCONNECT, or Baudot or AMTOR     ends the link at once       *** DISCONNECTED
//     connected  mode
//
// Ctrl-C leaves converse mode with the link kept; CONVERSE goes back to it.
// Without a link, converse lines go out unconnected to the UNPROTO path,
// where nothing answers.
//
// Traffic on the air comes at times of the channel's own, whatever the TNC
// does: every traffic_interval_us on average, the first that long after
// the computer side first came.  What the TNC makes of it depends on its
// mode: packet frames are shown only while MONITOR is above 0 (and their
// senders go into the heard list either way); RTTY and AMTOR text is shown
// in those modes.  Nothing is sent while the computer side is away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/line_settings.h"
#include "sim/peer.h"

namespace sim {

inline constexpr LineSettings tnc_line{1200, 8, 'N', 1};
inline constexpr std::int64_t tnc_byte_time_us = line_byte_time_us(tnc_line);
// From a byte heard to the first byte of the answer.
inline constexpr std::int64_t tnc_turnaround_us = 2'000;
// From the computer side's coming to the sign-on.
inline constexpr std::int64_t sign_on_delay_us = 500'000;
// From a call, or a line sent on the link, to the made-up station's answer.
inline constexpr std::int64_t link_answer_us = 2'000'000;
// From a call nobody answers to the TNC giving up: its tries are spent.
inline constexpr std::int64_t connect_time_out_us = 20'000'000;

struct TncSettings {
    // The mean time between two transmissions heard on the air; nothing: a
    // quiet channel.
    std::optional<std::int64_t> traffic_interval_us = 30'000'000;
};

enum class TncMode : std::uint8_t { packet, baudot, amtor };
enum class LinkState : std::uint8_t { none, calling, connected };

// What the TNC keeps: its mode and parameters.
struct TncState {
    TncMode mode = TncMode::packet;
    bool converse = false;
    int monitor = 4;         // 0: frames on the air are not shown, up to 6: all of them
    int hf_baud = 1200;      // packet speed on the air: 300 (HF) or 1200 (VHF)
    bool vhf = true;
    int rtty_baud = 45;
    bool wide_shift = false;
    std::string mycall = "N0CALL";
    std::string unproto = "CQ";        // where converse lines go without a link: a path
    LinkState link = LinkState::none;
    std::string link_call{};           // the station called or linked to
    bool operator==(const TncState&) const = default;
};

class Tnc final : public Peer {
public:
    explicit Tnc(TncSettings settings = {});

    const LineSettings& own_line() const override { return tnc_line; }
    void set_line(const LineSettings& line) override { line_ = line; }
    void set_computer_ready(bool ready, std::int64_t time_us) override;
    std::vector<TimedByte> hear(std::uint8_t byte, std::int64_t time_us) override;
    std::optional<std::int64_t> next_wake_us() const override;
    std::vector<TimedByte> wake(std::int64_t time_us) override;

    const TncState& state() const { return state_; }
    // Command lines carried out so far, and the last of them, for the
    // program's log.
    std::uint64_t command_count() const { return command_count_; }
    const std::string& last_command() const { return last_command_; }

private:
    struct Heard {
        std::string call;
        std::int64_t last_us;
        int frames;
    };
    // What the link brings at a time of its own: text the TNC shows, and
    // the link's state from then on.
    struct LinkEvent {
        std::int64_t at_us;
        std::string text;
        LinkState link_after;
    };

    std::string carry_out(std::string_view line, std::int64_t time_us);
    std::string connect(const std::vector<std::string>& words, std::int64_t time_us);
    std::string link_words() const;
    void end_link();
    // A converse line the operator finished: to the linked station, if any.
    void line_goes_out(const std::string& line, std::int64_t time_us);
    void expect(LinkEvent event);
    std::string link_event();
    std::string traffic(std::int64_t time_us);
    // Text that comes unasked, on lines of its own (a line end first unless
    // the last thing sent was one), with the prompt and a command being
    // typed offered again.
    std::string unasked(const std::string& text) const;
    std::string prompt() const;
    std::string heard_list(std::int64_t time_us) const;
    std::vector<TimedByte> send(std::string_view text, std::int64_t heard_us);
    bool line_is_right() const { return line_ == tnc_line; }

    TncSettings settings_;
    TncState state_;
    LineSettings line_ = tnc_line;
    bool computer_ready_ = false;
    std::optional<std::int64_t> sign_on_us_;
    std::optional<std::int64_t> next_traffic_us_;
    std::uint32_t traffic_count_ = 0;
    std::string command_line_;
    std::vector<Heard> heard_;
    std::vector<LinkEvent> link_events_;  // in time order
    std::int64_t transmitter_free_us_ = 0;
    bool at_line_start_ = false;  // the last byte sent was a line end
    std::uint64_t command_count_ = 0;
    std::string last_command_;
};

}  // namespace sim
