/*
 * Reads single values out of a JSON body and tells a value of the wrong type from one that is
 * missing. A missing key and an explicit null count as the same thing. The optional readers then
 * succeed with no value, while text_field and secret_field refuse. text_field is built on
 * optional_text and takes its trimming and type check from there.
 */
#include "http/fields.hpp"

namespace quilby::server {

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

size_t text_length(std::string_view text) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: the two bytes C3 A9 are one
    // character, and only C3 is counted.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool plausible_email(std::string_view email) {
    const auto at = email.find('@');
    return at != std::string_view::npos && at > 0 &&
           email.find('.', at) != std::string_view::npos &&
           email.find(' ') == std::string_view::npos && email.back() != '.';
}

std::expected<std::optional<std::string>, HttpError> optional_text(const json& body,
                                                                   const std::string& key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return bad_request(key + " harus berupa teks");
    // Blank text comes back as an empty string and not as no value, so a caller can tell it from
    // an absent field.
    return std::optional<std::string>(trim(it->get_ref<const std::string&>()));
}

std::expected<std::string, HttpError> text_field(const json& body, const std::string& key) {
    auto value = optional_text(body, key);
    if (!value) return std::unexpected(value.error());
    if (!*value || (*value)->empty()) return unprocessable(key + " wajib diisi");
    return **value;
}

std::expected<std::string, HttpError> secret_field(const json& body, const std::string& key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return unprocessable(key + " wajib diisi");
    if (!it->is_string()) return bad_request(key + " harus berupa teks");
    if (it->get_ref<const std::string&>().empty()) return unprocessable(key + " wajib diisi");
    return it->get<std::string>();
}

std::expected<std::optional<bool>, HttpError> optional_bool(const json& body,
                                                            const std::string& key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::optional<bool>{};
    if (!it->is_boolean()) return bad_request(key + " harus berupa boolean");
    return std::optional<bool>(it->get<bool>());
}

std::expected<std::optional<int64_t>, HttpError> optional_int(const json& body,
                                                              const std::string& key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::optional<int64_t>{};
    // The way the number is written decides: 5 passes, while 5.0 is read as a float and gets the
    // 400.
    if (!it->is_number_integer()) return bad_request(key + " harus berupa bilangan bulat");
    return std::optional<int64_t>(it->get<int64_t>());
}

}  // namespace quilby::server
