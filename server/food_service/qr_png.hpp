#pragma once
// The QR code of a text as a PNG picture: error correction level M, a quiet zone of four
// modules, black on white, `size` pixels square.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::server {

Result<std::string> qr_png(std::string_view data, int size);

}  // namespace quilby::server
