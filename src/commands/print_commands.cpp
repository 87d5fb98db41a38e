/*
 * Validates print requests and sends their bytes to a serial port. Both print commands check the
 * port name, the baud rate and the payload size, in that order, before handing over to send_job. A
 * text is first turned into a receipt job, while raw bytes go out as given; each kind has its own
 * write plan.
 */
#include "commands/print_commands.hpp"

#include "commands/print_job.hpp"
#include "commands/print_job_file.hpp"
#include "platform/serial_port.hpp"
#include "platform/serial_port_list.hpp"

namespace quilby {
namespace {

// Put before device, read-back and sending errors; validation errors and a failure to create the
// job file keep their own text.
constexpr std::string_view kPrintFailed = "Print failed: ";

// The job travels through a temporary file, as it does to the print script on Windows,
// and the file goes when the job is done, whatever the outcome.
Result<void> send_job(std::span<const std::uint8_t> job, std::string_view port,
                      std::uint32_t baud_rate, std::string_view prefix,
                      const platform::SerialWritePlan& plan) {
    // Checked before the job file is created, so a refused device costs no file work.
    if (auto device = platform::check_device_path(port); !device) {
        return fail(std::string(kPrintFailed) + device.error());
    }
    auto file = JobFile::create(prefix, job);
    if (!file) return fail(file.error());
    // The bytes sent are those read back from the file, not the caller's span.
    auto bytes = file->read_all();
    if (!bytes) return fail(std::string(kPrintFailed) + bytes.error());
    if (auto sent = platform::send_serial_job(port, baud_rate, *bytes, plan); !sent) {
        return fail(std::string(kPrintFailed) + sent.error());
    }
    return {};
}

}  // namespace

Result<void> print_thermal(std::string_view text, std::string_view port,
                           std::optional<std::uint32_t> baud_rate) {
    if (auto valid = validate_port_name(port); !valid) return valid;
    auto rate = resolve_baud_rate(baud_rate);
    if (!rate) return fail(rate.error());
    // The limit counts bytes of the incoming text, not characters, and is applied before the
    // receipt job is built from it.
    if (text.size() > MAX_RECEIPT_TEXT_BYTES) return fail("receipt text too large (>64KB)");
    const std::vector<std::uint8_t> job = build_receipt_job(text);
    return send_job(job, port, *rate, "quilby_receipt", platform::RECEIPT_WRITE_PLAN);
}

Result<void> print_thermal_raw(std::span<const std::uint8_t> bytes, std::string_view port,
                               std::optional<std::uint32_t> baud_rate) {
    if (auto valid = validate_port_name(port); !valid) return valid;
    auto rate = resolve_baud_rate(baud_rate);
    if (!rate) return fail(rate.error());
    if (bytes.size() > MAX_RAW_PAYLOAD_BYTES) return fail("payload too large (>512KB)");
    return send_job(bytes, port, *rate, "quilby_receipt_raw", platform::RAW_WRITE_PLAN);
}

Result<std::vector<std::string>> list_serial_ports() { return platform::list_serial_devices(); }

}  // namespace quilby
