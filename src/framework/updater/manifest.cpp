/*
 * Turns the text of an update manifest into the fields needed for one platform, stopping at the
 * first required field that is unusable. The signature leaves here already decoded from base64,
 * but it is neither parsed nor verified at this point.
 */
#include "framework/updater/manifest.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "framework/updater/minisign.hpp"

namespace quilby::framework::updater {

std::string current_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#else
    return "linux-unknown";
#endif
}

Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view target) {
    using nlohmann::json;
    // With exceptions switched off, a syntax error yields a discarded value, which the next test
    // turns into an ordinary error.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail("the update manifest is not a JSON object");
    // Absent, not a string and empty all give the same error, so a value returned from here is
    // never empty.
    const auto text_field = [](const json& o, const char* key) -> Result<std::string> {
        const auto it = o.find(key);
        if (it == o.end() || !it->is_string() || it->get<std::string>().empty()) {
            return fail(fmt::format("the update manifest has no valid \"{}\"", key));
        }
        return it->get<std::string>();
    };
    UpdateManifest m;
    auto version = text_field(doc, "version");
    if (!version) return fail(version.error());
    m.version = *version;
    // Notes and date are optional: a missing or wrongly typed one stays empty. The contains test
    // must come first, because operator[] on a const object requires the key to exist.
    if (doc.contains("notes") && doc["notes"].is_string()) m.notes = doc["notes"];
    if (doc.contains("pub_date") && doc["pub_date"].is_string()) m.pub_date = doc["pub_date"];
    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object()) {
        return fail("the update manifest has no \"platforms\"");
    }
    // Other platforms' entries are not looked at, so a mistake in one of them does not matter
    // here.
    const auto entry = platforms->find(std::string(target));
    if (entry == platforms->end() || !entry->is_object()) {
        return fail(fmt::format("the update manifest offers nothing for {}", target));
    }
    auto url = text_field(*entry, "url");
    if (!url) return fail(url.error());
    if (!url->starts_with("https://")) return fail("the update package is not offered over HTTPS");
    m.url = *url;
    auto signature = text_field(*entry, "signature");
    if (!signature) return fail(signature.error());
    auto decoded = base64_decode(*signature);
    if (!decoded) return fail("the update signature is not base64");
    m.signature = std::move(*decoded);
    return m;
}

}  // namespace quilby::framework::updater
