// A host serial device (a USB adapter, a real port, a pseudo-terminal)
// behind one of the PC's serial controllers.
//
// The device is opened when the program first sets the port up (the first
// write to its controller), exclusively: TIOCEXCL keeps other openers out,
// and an advisory flock() keeps out those that TIOCEXCL lets through
// (processes with CAP_SYS_ADMIN).  Its settings are saved first and
// restored, with DTR and RTS dropped and the exclusive mark cleared
// (TIOCNXCL: the mark is on the device and would outlive our descriptor),
// when it is released, on every way out (after a crash through pc::host).
// The line follows the controller's registers: divisor and LCR become
// termios, MCR's DTR and RTS become the modem lines (a device without modem
// lines, such as a pty, simply has none).  The settings are read back after
// each change (tty/tty.h): a device that keeps another line than the one set
// (an adapter that cannot send 2 stop bits) goes on as it is, and problem()
// says so.
//
// The system console, the program's own terminal and the pseudo-terminal
// multiplexer are never taken (pc/serial/reserved_ttys.h): such a device is not
// even opened, so nothing is sent to it and its settings stay as they are.
// Nor is a device that another port of this program has taken (both
// settings naming one device, under any names): that port is named.
//
// Refused as in use, the operator is told:
//   the lock is held                       "in use by" its holder
//   the mark set, another process has it   that it is marked, and who has it
//   the mark set, nobody has it open       that the one that marked it ended
//                                          without giving it back (kill -9)
// The mark turns away the open() itself, except for a process with
// CAP_SYS_ADMIN (root), and only a process that has the device open can
// clear it: a user cannot.  It goes by itself once nothing has the device
// open any more (a pty's far end, a simulator, keeps it open; an adapter
// unplugged takes it along).  Root's open passes the mark: with the lock
// free, a mark that no other opener stands behind is a dead holder's, and
// is taken over (ours, cleared on release); one with another opener is
// that program's, and is left to it.
//
// A device that cannot be opened or is refused, or that goes away while in
// use (a USB adapter pulled), behaves like a port with nothing attached;
// problem() then says what happened and what to do, for the operator after
// the screen is restored.  A device that went away is looked for again
// when the program next uses the port (look_for_device: the next byte sent,
// or the program's own word), and only then: if the path is there again
// (the adapter plugged back, its /dev/serial/by-id link made again), it is
// opened and taken as at the start, exclusive and locked, with the line
// and the modem lines as the program has them, and the port goes on.  A
// pseudo-terminal named by its own /dev/pts number is not looked for: that
// number goes to whatever opens a pseudo-terminal next.
//
// What to set the port to depends on what the program set the port up for
// (pc/serial/serial_peers.h), so the advice is worded only when asked for, from
// the line as the program left it.  The trace hears of the device's
// opening, refusal, going away and opening again.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>

#include "pc/serial/serial_backend.h"

namespace pc {

class SerialTty final : public SerialBackend {
public:
    // `port_name` ("COM1") and `setting_name` ("KOVA_COM1") are for messages.
    SerialTty(std::string path, std::string port_name, std::string setting_name);
    ~SerialTty() override { release(); }
    SerialTty(const SerialTty&) = delete;
    SerialTty& operator=(const SerialTty&) = delete;

    // The program's other port on a tty, which lives as long as this one.
    void set_other_port(const SerialTty& other) { other_port_ = &other; }

    void activate() override;
    void look_for_device() override;
    void transmit(std::uint8_t byte) override;
    void set_line(const LineSettings& line) override;
    void set_modem_control(bool dtr, bool rts) override;
    int poll_fd() const override { return fd_; }
    void on_readable() override;
    void release() override;
    std::string problem() const override;

private:
    // Opens the device and takes it; 0, or why not (an errno, or a refusal
    // of the program's own kinds), to be worded by fail_open.
    int take_device();
    void set_up_line();
    void apply_line();
    void apply_modem_control();
    void fail_open(int why);
    // Keeps the device out of use: `what` for the operator, `advise` to add
    // what the setting could hold instead, `event` for the trace.
    void refuse(std::string what, bool advise, const std::string& event_text);
    void gone(int error);
    // Puts the device back and closes it.
    void give_back();

    // The other port of this program, if it has taken `device`.
    const SerialTty* other_port_on(dev_t device) const;

    std::string path_, port_name_, setting_name_;
    int fd_ = -1;
    dev_t device_ = 0;          // the device taken, while fd_ is open
    std::string refused_by_;    // the port or the program the last refusal names
    termios saved_{};
    LineSettings line_{};
    bool dtr_ = false, rts_ = false;
    bool has_modem_lines_ = true;
    std::string problem_;
    bool advise_ = false;
    std::string line_problem_;  // the device did not take the line the program set
    bool reopenable_ = true;    // the path may name the device again once it went away
    bool gone_ = false;         // went away while in use, and is looked for again
    int errno_told_ = 0;        // the reason (an errno) the user was last told it failed for
    // The program's other tty port, so that a device it has taken is refused
    // naming it: a flock or a TIOCEXCL does not tell this process from
    // another.
    const SerialTty* other_port_ = nullptr;
};

}  // namespace pc
