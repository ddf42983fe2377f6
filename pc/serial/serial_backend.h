// What stands behind a serial controller: a host tty, the simulated radio,
// or nothing at all.
//
// The controller tells its backend what the program did to the line (a byte
// to send, new line settings, the modem control lines); the backend hands
// back what arrives through the receive callback, one byte at a time.  A
// backend that reads a host descriptor names it for the machine's poll().
// What happens to a host device (opened, refused, gone) goes to the event
// callback, in a few words, for the trace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pc {

class Clock;
class Scheduler;

struct LineSettings {
    int divisor = 0;          // the UART's baud-rate divisor: 115200 / baud
    std::uint8_t lcr = 0;     // line control: word length, stop bits, parity

    int baud() const { return divisor > 0 ? 115'200 / divisor : 0; }
    int data_bits() const { return 5 + (lcr & 0x03); }
    int stop_bits() const { return (lcr & 0x04) ? 2 : 1; }
    // 'N', 'O', 'E', 'M' (mark) or 'S' (space).
    char parity() const;
    bool operator==(const LineSettings&) const = default;
};

class SerialBackend {
public:
    using Receiver = std::function<void(std::uint8_t)>;
    using EventObserver = std::function<void(std::string_view event)>;

    virtual ~SerialBackend() = default;

    // The machine's time and events, for a backend that simulates a line.
    virtual void connect(Scheduler& scheduler, const Clock& clock)
    {
        (void)scheduler;
        (void)clock;
    }
    // Called once, when the program first writes to the controller (starts
    // setting the port up): a device is opened only when the program uses
    // the port, never for a mere read of a port it did not set up.
    virtual void activate() {}
    // The program is about to use the port (a byte to send, or a terminal
    // on it opening): a host device that went away is looked for again.
    virtual void look_for_device() {}
    virtual void transmit(std::uint8_t byte) = 0;
    virtual void set_line(const LineSettings& line) = 0;
    virtual void set_modem_control(bool dtr, bool rts) = 0;

    // The host descriptor to poll for input, or -1.
    virtual int poll_fd() const { return -1; }
    virtual void on_readable() {}

    // Puts the host device back as it was found.  Safe to call twice.
    virtual void release() {}
    // What went wrong with the device, for the operator; empty when nothing did.
    virtual std::string problem() const { return {}; }

    void set_receiver(Receiver receiver) { receive_ = std::move(receiver); }
    void set_event_observer(EventObserver observer) { observe_event_ = std::move(observer); }

protected:
    void received(std::uint8_t byte) const
    {
        if (receive_) receive_(byte);
    }
    void event(std::string_view what) const
    {
        if (observe_event_) observe_event_(what);
    }

private:
    Receiver receive_;
    EventObserver observe_event_;
};

// Nothing attached: what is sent goes nowhere and nothing ever arrives.
class NoDevice final : public SerialBackend {
public:
    void transmit(std::uint8_t) override {}
    void set_line(const LineSettings&) override {}
    void set_modem_control(bool, bool) override {}
};

}  // namespace pc
