#pragma once
// Secrets the server must read back (authenticator keys) are stored sealed: XSalsa20-Poly1305
// under a key kept outside the database, in a key file made on first start, readable by the
// server's user alone.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::server {

class SecretBox {
  public:
    static constexpr size_t KEY_BYTES = 32;

    // Reads the key file, or makes one (mode 0600) when there is none.
    static Result<SecretBox> open(const std::filesystem::path& key_file);

    // "sealed:v1:" and the base64 of a fresh nonce followed by the sealed text.
    std::string seal(std::string_view clear) const;
    // The clear text of a sealed value; an error for anything else or a damaged value.
    Result<std::string> unseal(std::string_view stored) const;
    static bool is_sealed(std::string_view stored);

  private:
    explicit SecretBox(const std::array<unsigned char, KEY_BYTES>& key) : key_(key) {}
    std::array<unsigned char, KEY_BYTES> key_;
};

}  // namespace quilby::server
