#include "pc/serial/serial_tty.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "pc/host/host_restore.h"
#include "pc/serial/device_holder.h"
#include "pc/serial/reserved_ttys.h"
#include "pc/serial/serial_peers.h"
#include "tty/tty.h"

namespace pc {
namespace {

// "4800 baud 8N2", as the line is usually written.
std::string line_text(const tty::Line& line)
{
    return (line.baud ? std::to_string(line.baud) + " baud " : std::string("another speed, ")) +
           std::to_string(line.data_bits) + line.parity + std::to_string(line.stop_bits);
}

// Why a device could not be taken, beside the errno values (EBUSY from the
// open itself: the device is marked exclusive).
enum : int {
    refused_system_console = -1,
    refused_own_terminal = -2,
    refused_not_a_tty = -3,
    refused_pty_multiplexer = -4,
    refused_other_port = -5,   // another port of this program has it
    refused_locked = -6,       // another process holds its lock
    refused_marked_open = -7,  // marked exclusive, and another process has it open
};

}  // namespace

SerialTty::SerialTty(std::string path, std::string port_name, std::string setting_name)
    : path_(std::move(path)), port_name_(std::move(port_name)), setting_name_(std::move(setting_name))
{
}

void SerialTty::activate()
{
    if (fd_ >= 0 || !problem_.empty()) return;
    if (const int why = take_device(); why != 0) {
        fail_open(why);
        return;
    }
    // A pty named by its own number never comes back: its number goes to
    // whatever opens a pseudo-terminal next (a terminal window, say).
    struct stat named {};
    reopenable_ = ::lstat(path_.c_str(), &named) != 0 || !S_ISCHR(named.st_mode) || pty_number(named.st_rdev) < 0;
    event("opened " + path_);
    set_up_line();
}

void SerialTty::look_for_device()
{
    if (!gone_ || !reopenable_) return;
    const int why = take_device();
    if (why == 0) {
        gone_ = false;
        problem_.clear();
        advise_ = false;
        errno_told_ = 0;
        event("opened " + path_ + " again");
        set_up_line();
        return;
    }
    // Not back yet, or refused as the last time: nothing new to tell.
    if (why == ENOENT || why == errno_told_) return;
    errno_told_ = why;
    fail_open(why);
}

int SerialTty::take_device()
{
    refused_by_.clear();
    // Looked at before opening: opening a terminal may already disturb it.
    if (struct stat device {}; ::stat(path_.c_str(), &device) == 0 && S_ISCHR(device.st_mode)) {
        switch (reserved_tty(device.st_rdev)) {
        case ReservedTty::system_console: return refused_system_console;
        case ReservedTty::own_terminal: return refused_own_terminal;
        case ReservedTty::pty_multiplexer: return refused_pty_multiplexer;
        case ReservedTty::none: break;
        }
        if (const SerialTty* other = other_port_on(device.st_rdev)) {
            refused_by_ = other->port_name_ + " (" + other->setting_name_ + ")";
            return refused_other_port;
        }
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat opened {};
    if (!::isatty(fd) || ::fstat(fd, &opened) != 0) {
        ::close(fd);
        return refused_not_a_tty;
    }
    // The lock first: TIOCEXCL is a mark on the device, not on this
    // descriptor, and outlives a refused open and our own close: set it only
    // once the lock and the settings are ours, and clear it before closing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return refused_locked;
    }
    // Only root's open passes a mark already there.  With the lock ours, a
    // mark that no other opener stands behind was left by a holder that
    // ended without clearing it: ours replaces it, and goes on release.
    if (int marked = 0; ::ioctl(fd, TIOCGEXCL, &marked) == 0 && marked != 0) {
        if (std::string opener = holders_of(path_).opener; !opener.empty()) {
            ::close(fd);
            refused_by_ = std::move(opener);
            return refused_marked_open;
        }
        event("marked exclusive by a holder that ended without clearing it: taken over");
    }
    if (const int error = tty::get(fd, saved_); error != 0) {
        ::close(fd);
        return error;
    }
    host::remember_serial(fd, saved_);  // from here on, a crash gives the device back too
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        host::forget(fd);
        ::close(fd);
        return error;
    }
    fd_ = fd;
    device_ = opened.st_rdev;
    has_modem_lines_ = true;
    return 0;
}

const SerialTty* SerialTty::other_port_on(dev_t device) const
{
    return other_port_ && other_port_->fd_ >= 0 && other_port_->device_ == device ? other_port_ : nullptr;
}

// Linux raises DTR and RTS on open; put them where the program has them.
void SerialTty::set_up_line()
{
    apply_modem_control();
    apply_line();
}

void SerialTty::fail_open(int why)
{
    const std::string cannot = port_name_ + ": cannot open " + path_ + ": ";
    const auto cannot_event = [this, why] { return "cannot open " + path_ + ": " + std::strerror(why); };
    const std::string close_it = ". Close that program, or set " + setting_name_ + " to another device.";
    switch (why) {
    case refused_system_console:
        refuse(port_name_ + ": " + path_ + " is the system console, not a serial port to use: it was left alone "
               "and nothing was sent to it.", true, "refused " + path_ + ": the system console");
        break;
    case refused_own_terminal:
        refuse(port_name_ + ": " + path_ + " is the terminal this program runs in, not a serial port to use: it "
               "was left alone and nothing was sent to it.", true, "refused " + path_ + ": the program's own terminal");
        break;
    case refused_pty_multiplexer:
        refuse(port_name_ + ": " + path_ + " is the pseudo-terminal multiplexer, not a serial port: opening it makes a "
               "new pseudo-terminal that nothing is attached to, so it was left alone (a simulator's pseudo-terminal "
               "is the /dev/pts/N it names, or its --link).", true, "refused " + path_ + ": the pseudo-terminal multiplexer");
        break;
    case refused_other_port:
        refuse(port_name_ + ": " + path_ + " is the device that " + refused_by_ + " already uses; one device cannot "
               "be two ports, so it was left to that one.", true, "refused " + path_ + ": in use as " + refused_by_);
        break;
    case refused_not_a_tty:
        refuse(port_name_ + ": " + path_ + " is not a serial device.", true, "refused " + path_ + ": not a serial device");
        break;
    case ENOENT: refuse(cannot + "no such device.", true, cannot_event()); break;
    case EACCES:
    case EPERM:
        refuse(cannot + "permission denied. Add yourself to the dialout group "
                        "(sudo usermod -aG dialout $USER, then log in again), or set " + setting_name_ + " to another device.",
               false, cannot_event());
        break;
    case refused_locked: {
        const std::string holder = holders_of(path_).lock_holder;
        refuse(cannot + "the device is in use by " + (holder.empty() ? std::string("another program") : holder) + close_it,
               false, "cannot open " + path_ + ": " + std::strerror(EBUSY));
        break;
    }
    case refused_marked_open:
        refuse(cannot + "the device is marked for one program's use alone, and " + refused_by_ + " has it open" + close_it,
               false, "cannot open " + path_ + ": marked exclusive, open in " + refused_by_);
        break;
    case EBUSY: {
        // The open itself refused: the device is marked exclusive.
        const DeviceHolders holders = holders_of(path_);
        if (!holders.lock_holder.empty())
            refuse(cannot + "the device is in use by " + holders.lock_holder + close_it, false, cannot_event());
        else if (!holders.opener.empty())
            refuse(cannot + "the device is marked for one program's use alone, and " + holders.opener + " has it open" +
                       close_it, false, cannot_event());
        else
            refuse(cannot + "the device is marked for one program's use alone, but no program that holds it was "
                            "found: the one that marked it ended without giving it back (killed with kill -9, say). "
                            "The mark goes once nothing has the device open any more: restart the program at its "
                            "other end (for a pseudo-terminal, the simulator), or unplug the adapter and plug it in "
                            "again; or set " + setting_name_ + " to another device.",
                   false, cannot_event() + ", marked exclusive with no holder");
        break;
    }
    default: refuse(cannot + std::strerror(why) + ".", true, cannot_event());
    }
}

void SerialTty::refuse(std::string what, bool advise, const std::string& event_text)
{
    problem_ = std::move(what);
    advise_ = advise;
    event(event_text);
}

std::string SerialTty::problem() const
{
    std::string problem = line_problem_;
    if (!problem_.empty()) problem += (problem.empty() ? "" : " ") + problem_;
    if (advise_) problem += " Set " + setting_name_ + " to " + what_to_attach(port_use(line_)) + ".";
    return problem;
}

void SerialTty::gone(int error)
{
    problem_ = port_name_ + ": " + path_ + " went away while in use (" + std::strerror(error) +
               "); the port was silent from then on.";
    advise_ = false;
    event(std::string("went away: ") + std::strerror(error));
    // Give back what can still be given back (on a device truly gone, or a
    // pty whose far end closed, the calls just fail).
    give_back();
    gone_ = true;
}

void SerialTty::transmit(std::uint8_t byte)
{
    if (fd_ < 0) return;
    for (;;) {
        const ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1) return;
        if (n < 0 && errno == EINTR) continue;
        // A full output buffer loses the byte, as a line without flow
        // control would; an error means the device is gone.
        if (n < 0 && errno != EAGAIN) gone(errno);
        return;
    }
}

void SerialTty::set_line(const LineSettings& line)
{
    line_ = line;
    apply_line();
}

void SerialTty::apply_line()
{
    if (fd_ < 0) return;
    // Raw and local from the moment the device is ours; word length, stop
    // bits, parity and speed once the program has programmed the controller
    // (a divisor no host speed matches keeps the speed the line had).
    termios t = saved_;
    tty::make_raw(t);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (line_.divisor != 0) tty::set_line(t, {line_.baud(), line_.data_bits(), line_.parity(), line_.stop_bits()});
    const tty::Applied applied = tty::apply(fd_, t);
    if (applied.took() || !line_problem_.empty()) return;
    // The device runs, but not as the program set the line: what the far
    // end hears is garbled.
    if (applied.error != 0) {
        line_problem_ = port_name_ + ": " + path_ + " refused the line settings (" + line_text(applied.asked) +
                        "): " + std::strerror(applied.error) + ".";
        event("line settings refused: " + std::string(std::strerror(applied.error)));
    } else {
        line_problem_ = port_name_ + ": " + path_ + " did not take the line set for it (" + line_text(applied.asked) +
                        ") and ran at " + line_text(applied.taken) +
                        "; its adapter cannot do that line (some cheap USB adapters cannot send 2 stop bits): try another.";
        event("line not taken: " + line_text(applied.asked) + " asked, " + line_text(applied.taken) + " taken");
    }
}

void SerialTty::set_modem_control(bool dtr, bool rts)
{
    dtr_ = dtr;
    rts_ = rts;
    apply_modem_control();
}

void SerialTty::apply_modem_control()
{
    if (fd_ < 0 || !has_modem_lines_) return;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) {
        has_modem_lines_ = false;  // a pty: no DTR or RTS to drive
        return;
    }
    lines &= ~(TIOCM_DTR | TIOCM_RTS);
    if (dtr_) lines |= TIOCM_DTR;
    if (rts_) lines |= TIOCM_RTS;
    if (::ioctl(fd_, TIOCMSET, &lines) != 0) has_modem_lines_ = false;
}

void SerialTty::on_readable()
{
    if (fd_ < 0) return;
    std::array<std::uint8_t, 256> buffer{};
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) received(buffer[static_cast<std::size_t>(i)]);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    gone(n == 0 ? EIO : errno);
}

void SerialTty::release()
{
    give_back();
    gone_ = false;  // for good: never looked for again
}

void SerialTty::give_back()
{
    if (fd_ < 0) return;
    if (has_modem_lines_) {
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIC, &lines);
    }
    tty::restore(fd_, saved_);
    // The mark would stay on the device after we close it and turn away
    // the next program that opens it (only root passes it).
    ::ioctl(fd_, TIOCNXCL);
    host::forget(fd_);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace pc
