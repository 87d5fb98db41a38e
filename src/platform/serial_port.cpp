#include "platform/serial_port.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ranges>
#include <thread>

#include "platform/serial_rate.hpp"

namespace quilby::platform {
namespace {

std::string reason(std::string_view step, std::string_view device, int err) {
    return std::string(step) + " " + std::string(device) + ": " + std::strerror(err);
}

std::optional<speed_t> standard_speed(std::uint32_t rate) {
    switch (rate) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return std::nullopt;
    }
}

// Raw bytes both ways (no line-ending or echo processing), 8 data bits, no parity, one stop
// bit, no hardware or software flow control, modem lines ignored.
void make_raw_8n1(termios& tio) {
    tio.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}

}  // namespace

Result<void> check_device_path(std::string_view port) {
    if (!port.starts_with("/dev/")) {
        return fail(std::string(port) + " is not a serial device on this system");
    }
    for (const auto segment : port | std::views::split('/')) {
        if (std::string_view(segment.begin(), segment.end()) == "..") {
            return fail(std::string(port) + " is not a serial device on this system");
        }
    }
    return {};
}

Result<SerialPort> SerialPort::open(std::string_view device, std::uint32_t baud_rate) {
    if (auto checked = check_device_path(device); !checked) return fail(checked.error());
    const std::string path(device);
    // Non-blocking so a port without carrier does not hang the open; no O_CREAT, and the
    // port never becomes our controlling terminal.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return fail(reason("cannot open", device, errno));

    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(reason("cannot inspect", device, errno));
    if (!S_ISCHR(st.st_mode) || ::isatty(fd.get()) != 1) {
        return fail(path + " is not a serial device");
    }

    termios tio{};
    if (::tcgetattr(fd.get(), &tio) != 0) return fail(reason("cannot configure", device, errno));
    make_raw_8n1(tio);
    const std::optional<speed_t> speed = standard_speed(baud_rate);
    if (speed && (::cfsetispeed(&tio, *speed) != 0 || ::cfsetospeed(&tio, *speed) != 0)) {
        return fail(reason("cannot configure", device, errno));
    }
    if (::tcsetattr(fd.get(), TCSANOW, &tio) != 0) {
        return fail(reason("cannot configure", device, errno));
    }
    if (!speed) {
        if (const int err = set_custom_baud_rate(fd.get(), baud_rate); err != 0) {
            return fail(reason("cannot set the rate of", device, err));
        }
    }

    // Configured with CLOCAL, so blocking writes are safe from here on.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return fail(reason("cannot configure", device, errno));
    }
    return SerialPort(path, std::move(fd));
}

Result<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(reason("cannot write to", device_, errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> SerialPort::drain() {
    while (::tcdrain(fd_.get()) != 0) {
        if (errno != EINTR) return fail(reason("cannot drain", device_, errno));
    }
    return {};
}

Result<void> send_serial_job(std::string_view device, std::uint32_t baud_rate,
                             std::span<const std::uint8_t> job, const SerialWritePlan& plan) {
    auto port = SerialPort::open(device, baud_rate);
    if (!port) return fail(port.error());
    const std::size_t chunk =
        plan.chunk_size == 0 ? std::max<std::size_t>(job.size(), 1) : plan.chunk_size;
    for (std::size_t offset = 0; offset < job.size(); offset += chunk) {
        const std::size_t len = std::min(chunk, job.size() - offset);
        if (auto w = port->write_all(job.subspan(offset, len)); !w) return w;
        if (auto d = port->drain(); !d) return d;
        if (offset + chunk < job.size()) std::this_thread::sleep_for(plan.chunk_pause);
    }
    std::this_thread::sleep_for(plan.close_pause);
    // Closing happens as `port` goes; the bytes have been drained by then, so a failing
    // close would not mean a lost receipt.
    return {};
}

}  // namespace quilby::platform
