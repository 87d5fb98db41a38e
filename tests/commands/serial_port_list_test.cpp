// The port list read from a tty class folder laid out as the kernel does.
#include "platform/serial_port_list.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "commands/print_commands.hpp"
#include "commands/print_job.hpp"
#include "print_test_support.hpp"

namespace quilby {
namespace {

namespace fs = std::filesystem;

class FakeSysfs {
  public:
    explicit FakeSysfs(const fs::path& root) : root_(root), tty_(root / "class" / "tty") {
        fs::create_directories(tty_);
    }
    // A terminal with a device link; ttyS entries also carry the UART type.
    void add(const std::string& name, bool device, int uart_type = -1) {
        const fs::path real = root_ / "devices" / name;
        fs::create_directories(real);
        if (device) {
            fs::create_directories(root_ / "devices" / (name + "-hw"));
            fs::create_directory_symlink(root_ / "devices" / (name + "-hw"), real / "device");
        }
        if (uart_type >= 0) std::ofstream(real / "type") << uart_type << "\n";
        fs::create_directory_symlink(real, tty_ / name);
    }
    const fs::path& tty() const { return tty_; }

  private:
    fs::path root_;
    fs::path tty_;
};

TEST(SerialPortList, ListsDevicesInAStableOrder) {
    const testing::ScopedTempDir tmp;
    FakeSysfs sys(tmp.path());
    sys.add("ttyUSB10", true);
    sys.add("ttyS0", true, 4);
    sys.add("ttyS1", true, 0);  // placeholder with no UART
    sys.add("ttyUSB2", true);
    sys.add("ttyACM0", true);
    sys.add("ttyS12", true, 4);
    sys.add("ttyS3", true, 4);
    sys.add("tty0", true);      // a virtual console
    sys.add("ttyUSB3", false);  // no device behind it
    sys.add("ttyUSBx", true);
    sys.add("ptmx", false);

    const auto ports = platform::list_serial_devices(sys.tty());
    EXPECT_EQ(ports, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS3", "/dev/ttyS12",
                                               "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0"}));
    for (const auto& port : ports) EXPECT_TRUE(validate_port_name(port)) << port;
}

TEST(SerialPortList, EmptyWhenThereAreNone) {
    const testing::ScopedTempDir tmp;
    FakeSysfs sys(tmp.path());
    sys.add("tty1", true);
    EXPECT_TRUE(platform::list_serial_devices(sys.tty()).empty());
    EXPECT_TRUE(platform::list_serial_devices(tmp.path() / "missing").empty());
}

// The command on this machine: whatever it finds must be printable names.
TEST(SerialPortList, CommandAnswersNamesThePrintCommandsAccept) {
    const auto ports = list_serial_ports();
    ASSERT_TRUE(ports) << ports.error();
    for (const auto& port : *ports) EXPECT_TRUE(validate_port_name(port)) << port;
}

}  // namespace
}  // namespace quilby
