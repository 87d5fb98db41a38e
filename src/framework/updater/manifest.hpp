#pragma once
// The update manifest the endpoint publishes:
//   {"version": "0.2.7", "notes": "...", "pub_date": "2025-01-31T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../quilby-0.2.7.run",
//                                   "signature": "<base64 of the package's .minisig file>"}}}
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::framework::updater {

struct UpdateManifest {
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string url;
    std::string signature;  // the text of the .minisig file
};

/** The platform key of this build, e.g. "linux-x86_64". */
std::string current_target();

/** Reads the manifest and the entry for `target`; a missing or malformed field is an error. */
Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view target);

}  // namespace quilby::framework::updater
