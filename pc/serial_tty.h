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
// lines, such as a pty, simply has none).
//
// A device that cannot be opened, or that goes away while in use (a USB
// adapter pulled), behaves like a port with nothing attached; problem() then
// says what happened and what to do, for the operator after the screen is
// restored.
#pragma once

#include <termios.h>

#include <string>

#include "pc/serial_backend.h"

namespace pc {

class SerialTty final : public SerialBackend {
public:
    // `port_name` ("COM1") and `setting_name` ("KOVA_COM1") are for messages.
    SerialTty(std::string path, std::string port_name, std::string setting_name);
    ~SerialTty() override { release(); }

    void activate() override;
    void transmit(std::uint8_t byte) override;
    void set_line(const LineSettings& line) override;
    void set_modem_control(bool dtr, bool rts) override;
    int poll_fd() const override { return fd_; }
    void on_readable() override;
    void release() override;
    std::string problem() const override { return problem_; }

private:
    void apply_line();
    void apply_modem_control();
    void fail_open(int error);
    void gone(int error);

    std::string path_, port_name_, setting_name_;
    int fd_ = -1;
    termios saved_{};
    LineSettings line_{};
    bool dtr_ = false, rts_ = false;
    bool has_modem_lines_ = true;
    std::string problem_;
};

}  // namespace pc
