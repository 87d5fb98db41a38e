/*
 * Reads minisign key and signature texts into fixed-size arrays and checks a finished content hash
 * against them with libsodium. Both parsers split the text into lines, decode the base64 ones and
 * test the exact length before copying at fixed offsets. A caller feeds the whole file to the
 * hasher, finishes it once and passes the result to the verification, which accepts only if the
 * content signature and the one over the trusted comment both hold.
 */
#include "framework/updater/minisign.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace quilby::framework::updater {
namespace {

constexpr std::string_view UNTRUSTED = "untrusted comment:";
// The trailing space belongs to the prefix, so it is cut off and does not end up in the comment
// text that is verified.
constexpr std::string_view TRUSTED = "trusted comment: ";

// Splits at newlines and drops a carriage return before each. A final newline adds no empty line,
// so "a\nb\n" gives two lines. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// sodium_init is idempotent and safe to call from any thread.
bool sodium_ready() { return sodium_init() >= 0; }

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
    if (!sodium_ready()) return fail("libsodium could not be initialised");
    // Room for three bytes per full group of four characters, plus three for an incomplete group:
    // 8 characters get 9 bytes. The real length is set after decoding.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and can still report
    // success, so the end is compared as well. "QUJD!" decodes to three bytes but stops before the
    // "!" and is refused.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return fail("not valid base64");
    }
    out.resize(len);
    return out;
}

Result<PublicKey> parse_public_key_file(std::string_view text) {
    const auto ls = lines(text);
    if (ls.size() < 2 || !ls[0].starts_with(UNTRUSTED)) {
        return fail("not a minisign public key: the comment line is missing");
    }
    auto blob = base64_decode(ls[1]);
    // Two bytes of algorithm, eight of key id and 32 of key make 42. The exact match is what keeps
    // the copies below within the blob.
    if (!blob || blob->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES) {
        return fail("not a minisign public key: the key line does not decode");
    }
    if (blob->substr(0, 2) != "Ed") return fail("not a minisign public key: unknown algorithm");
    PublicKey key;
    std::copy_n(blob->data() + 2, 8, key.key_id.begin());
    std::copy_n(blob->data() + 10, crypto_sign_PUBLICKEYBYTES, key.key.begin());
    return key;
}

Result<PublicKey> parse_public_key_setting(std::string_view base64_of_file) {
    auto text = base64_decode(base64_of_file);
    if (!text) return fail("the update public key is not the base64 of a minisign public-key file");
    return parse_public_key_file(*text);
}

Result<Signature> parse_signature(std::string_view text) {
    const auto ls = lines(text);
    // The four lines are the untrusted comment, the signature, the trusted comment and the
    // signature over that comment. Further lines are ignored.
    if (ls.size() < 4 || !ls[0].starts_with(UNTRUSTED) || !ls[2].starts_with(TRUSTED)) {
        return fail("not a minisign signature");
    }
    auto blob = base64_decode(ls[1]);
    // The same layout as a key line, with a 64-byte signature in place of the key: 74 bytes.
    if (!blob || blob->size() != 2 + 8 + crypto_sign_BYTES) {
        return fail("not a minisign signature: the signature line does not decode");
    }
    // "ED" is the prehashed form; the legacy "Ed" form signs the whole file and is refused.
    if (blob->substr(0, 2) != "ED") {
        return fail("the signature is not in the prehashed minisign form");
    }
    auto global = base64_decode(ls[3]);
    if (!global || global->size() != crypto_sign_BYTES) {
        return fail("not a minisign signature: the trusted comment signature does not decode");
    }
    Signature sig;
    std::copy_n(blob->data() + 2, 8, sig.key_id.begin());
    std::copy_n(blob->data() + 10, crypto_sign_BYTES, sig.signature.begin());
    sig.trusted_comment = std::string(ls[2].substr(TRUSTED.size()));
    std::copy_n(global->data(), crypto_sign_BYTES, sig.global_signature.begin());
    return sig;
}

ContentHasher::ContentHasher() {
    (void)sodium_ready();  // hashing works either way; verify() reports the failure
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void ContentHasher::update(std::string_view bytes) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size());
}

// Finalising uses up the state, so call this once and do not update afterwards.
ContentHash ContentHasher::finish() {
    ContentHash h{};
    crypto_generichash_final(&state_, h.data(), h.size());
    return h;
}

Result<void> verify(const PublicKey& key, const Signature& sig, const ContentHash& hash) {
    if (!sodium_ready()) return fail("libsodium could not be initialised");
    // Compared first so that a package signed with a different key gets its own message instead of
    // a general verification failure.
    if (sig.key_id != key.key_id) {
        return fail("the package is signed with another key than the configured one");
    }
    if (crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(),
                                    key.key.data()) != 0) {
        return fail("the package signature does not verify");
    }
    // The second signature covers the 64 raw signature bytes followed directly by the comment,
    // which ties the comment to this very signature. The order and the exact bytes matter.
    std::string global(sig.signature.begin(), sig.signature.end());
    global += sig.trusted_comment;
    if (crypto_sign_verify_detached(sig.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global.data()),
                                    global.size(), key.key.data()) != 0) {
        return fail("the signature's trusted comment does not verify");
    }
    return {};
}

}  // namespace quilby::framework::updater
