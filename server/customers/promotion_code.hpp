#pragma once
// Promo codes are kept and compared in upper case, as the editor types them.
#include <algorithm>
#include <cctype>
#include <string>

namespace quilby::server {

inline std::string promo_code_form(std::string code) {
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return code;
}

}  // namespace quilby::server
