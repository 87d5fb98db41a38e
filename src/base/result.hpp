#pragma once
// Errors are values: every body answers its result or one plain error text.
#include <expected>
#include <string>

namespace quilby {

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected<std::string>(std::move(text));
}

}  // namespace quilby
