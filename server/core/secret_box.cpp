/*
 * Seals short secrets with a key kept in a file and opens them again. SecretBox::open first makes
 * sure the key file exists, then reads it back through the same checks whether it is new or old,
 * and hands out a box holding the key. seal and unseal mirror each other: prefix, then base64 of
 * nonce, authentication tag and encrypted text. Temporary copies of the key are wiped once they
 * have been used.
 */
#include "core/secret_box.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quilby::server {
namespace {

constexpr std::string_view PREFIX = "sealed:v1:";
// Two hex digits for each byte: 64 characters for the 32-byte key.
constexpr size_t HEX_KEY = SecretBox::KEY_BYTES * 2;

std::string system_error(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

Result<std::string> read_all(int fd, const std::filesystem::path& path) {
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; try again instead of failing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(system_error("cannot read key file", path));
        if (n == 0) return text;
        text.append(buffer, static_cast<size_t>(n));
        // A key file is far shorter than this; the cap keeps a wrong path, such as a large file,
        // from being read whole into memory.
        if (text.size() > 1024) return fail("key file " + path.string() + " is not a key");
    }
}

// A new key, written as hex into a file only its owner may read; O_EXCL, so a key made at the
// same moment by another start is never overwritten.
Result<void> make_key_file(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code is not looked at here: if the directory is missing, the open below fails and
    // reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // An existing file counts as success. This is the normal case on later starts, and
        // SecretBox::open then reads that file.
        if (errno == EEXIST) return {};
        return fail(system_error("cannot create key file", path));
    }
    std::array<unsigned char, SecretBox::KEY_BYTES> key{};
    randombytes_buf(key.data(), key.size());
    // 64 digits and room for the NUL that sodium_bin2hex writes; that last byte is then turned
    // into the newline, so 65 bytes go to the file.
    std::string hex(HEX_KEY + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
    sodium_memzero(key.data(), key.size());
    hex.back() = '\n';
    const bool written =
        ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
    sodium_memzero(hex.data(), hex.size());
    ::close(fd);
    if (!written) return fail(system_error("cannot write key file", path));
    return {};
}

}  // namespace

Result<SecretBox> SecretBox::open(const std::filesystem::path& key_file) {
    if (auto made = make_key_file(key_file); !made) return fail(made.error());
    const int fd = ::open(key_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(system_error("cannot open key file", key_file));
    auto text = read_all(fd, key_file);
    ::close(fd);
    if (!text) return fail(text.error());
    // Drops the newline that make_key_file writes, and the line ends or spaces an editor may
    // leave, before the exact length check.
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' '))
        text->pop_back();
    std::array<unsigned char, KEY_BYTES> key{};
    size_t len = 0;
    // The length, the hex digits and the decoded size must all fit, so a short or long key is
    // refused rather than padded or cut.
    const bool ok = text->size() == HEX_KEY &&
                    sodium_hex2bin(key.data(), key.size(), text->data(), text->size(), nullptr,
                                   &len, nullptr) == 0 &&
                    len == KEY_BYTES;
    // Wiped before the result is looked at, so the text is cleared on failure too.
    sodium_memzero(text->data(), text->size());
    if (!ok) return fail("key file " + key_file.string() + " does not hold a 256-bit hex key");
    SecretBox box(key);
    sodium_memzero(key.data(), key.size());
    return box;
}

// Looks at the prefix only; whether the rest is intact shows in unseal.
bool SecretBox::is_sealed(std::string_view stored) { return stored.starts_with(PREFIX); }

std::string SecretBox::seal(std::string_view clear) const {
    // Layout: nonce (24 bytes), tag (16), then as many bytes as the clear text. A 20-byte secret
    // gives 60 bytes, 80 base64 characters, and 90 with the prefix.
    std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   clear.size());
    // A new nonce for every call: reusing one under the same key would break the encryption. It
    // also makes equal secrets seal to different texts.
    randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                          out.data(), key_.data());
    std::string text(sodium_base64_ENCODED_LEN(out.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), out.data(), out.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts the terminating NUL, which must not end up in the stored text.
    text.resize(std::strlen(text.c_str()));
    return std::string(PREFIX) + text;
}

Result<std::string> SecretBox::unseal(std::string_view stored) const {
    if (!is_sealed(stored)) return fail("not a sealed value");
    const std::string_view text = stored.substr(PREFIX.size());
    // Base64 decodes to fewer bytes than it has characters, so this is always enough; len gets the
    // true size.
    std::vector<unsigned char> raw(text.size());
    size_t len = 0;
    // The minimum of 40 bytes also protects the subtraction below, which would wrap around on a
    // shorter value. Exactly 40 is valid and opens to an empty text.
    if (sodium_base642bin(raw.data(), raw.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return fail("damaged sealed value");
    std::string clear(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked before anything is decrypted, so a changed value or another key gives an
    // error, not garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                   raw.data() + crypto_secretbox_NONCEBYTES,
                                   len - crypto_secretbox_NONCEBYTES, raw.data(), key_.data()) != 0)
        return fail("sealed value does not open with this key");
    return clear;
}

}  // namespace quilby::server
