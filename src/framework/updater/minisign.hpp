#pragma once
// minisign public keys and signatures (Ed25519 through libsodium). Only the prehashed form is
// accepted: the signature covers the BLAKE2b-512 hash of the file, so a package is verified as
// it streams in, and the trusted comment carries its own signature as well.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::framework::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

struct Signature {
    KeyId key_id{};
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

using ContentHash = std::array<std::uint8_t, crypto_generichash_BYTES_MAX>;

/** The text of a public-key file (an untrusted comment line, then the key line). */
Result<PublicKey> parse_public_key_file(std::string_view text);
/** The configured form: the base64 text of a whole public-key file, one line. */
Result<PublicKey> parse_public_key_setting(std::string_view base64_of_file);
/** The text of a .minisig file. */
Result<Signature> parse_signature(std::string_view text);

/** Plain base64 (with padding) to bytes; fails on anything else. */
Result<std::string> base64_decode(std::string_view text);

/** The hash a prehashed signature covers, fed in pieces. */
class ContentHasher {
  public:
    ContentHasher();
    void update(std::string_view bytes);
    ContentHash finish();

  private:
    crypto_generichash_state state_{};
};

/** Checks the key id, the signature over the hash and the trusted comment's signature. */
Result<void> verify(const PublicKey& key, const Signature& sig, const ContentHash& hash);

}  // namespace quilby::framework::updater
