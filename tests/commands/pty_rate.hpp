#pragma once
#include <cstdint>

namespace quilby::testing {

/** The terminal's output rate as the kernel holds it (arbitrary rates included); 0 on failure. */
std::uint32_t kernel_output_rate(int fd);

}  // namespace quilby::testing
