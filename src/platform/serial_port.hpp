#pragma once
// A serial port opened for one print job: raw 8N1 at a given rate, no flow control.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace quilby::platform {

/** How a job goes out: in chunks (0 = all at once) with pauses, then a wait before closing. */
struct SerialWritePlan {
    std::size_t chunk_size = 0;
    std::chrono::milliseconds chunk_pause{0};
    std::chrono::milliseconds close_pause{0};
};

/** A receipt goes out at once; printers buffer it whole. */
inline constexpr SerialWritePlan RECEIPT_WRITE_PLAN{0, std::chrono::milliseconds(0),
                                                    std::chrono::milliseconds(300)};
/** Raw jobs (images, QR codes) are paced so small printer buffers keep up. */
inline constexpr SerialWritePlan RAW_WRITE_PLAN{512, std::chrono::milliseconds(30),
                                                std::chrono::milliseconds(300)};

/** A port name this system can open: a /dev path that cannot climb out with "..". */
Result<void> check_device_path(std::string_view port);

class SerialPort {
  public:
    /** Opens an existing terminal device (never creating anything) and configures it. */
    static Result<SerialPort> open(std::string_view device, std::uint32_t baud_rate);

    Result<void> write_all(std::span<const std::uint8_t> bytes);
    /** Waits until the bytes written have left the port. */
    Result<void> drain();

  private:
    SerialPort(std::string device, UniqueFd fd) : device_(std::move(device)), fd_(std::move(fd)) {}

    std::string device_;
    UniqueFd fd_;
};

/** Opens the port, writes the job as the plan says, draining after each chunk, and closes. */
Result<void> send_serial_job(std::string_view device, std::uint32_t baud_rate,
                             std::span<const std::uint8_t> job, const SerialWritePlan& plan);

}  // namespace quilby::platform
