/*
 * Checks the JSON arguments of a command and converts them to C++ values. Most decoders first call
 * `required`, which confirms that the arguments are an object with the wanted key, then test the
 * type and copy the value out. Types are tested before conversion, so a wrong argument gives an
 * error text and not a JSON exception. The decoded values own their data and do not depend on the
 * request afterwards.
 */
#include "commands/command_args.hpp"

#include <fmt/format.h>

namespace quilby::args {
namespace {

using nlohmann::json;

// The library's own type_name answers "number" for every numeric kind, so integers and floats are
// told apart here first to make the error texts more exact.
std::string type_name(const json& v) {
    if (v.is_number_unsigned() || v.is_number_integer()) return "integer";
    if (v.is_number_float()) return "floating-point number";
    return v.type_name();
}

std::unexpected<std::string> invalid(std::string_view cmd, std::string_view key,
                                     std::string_view why) {
    return fail(fmt::format("invalid args `{}` for command `{}`: {}", key, cmd, why));
}

// The answer points into `args` and is valid only while that object lives unchanged. A key holding
// null counts as present; the caller's type check then refuses it as the wrong type.
Result<const json*> required(const json& args, std::string_view cmd, std::string_view key) {
    if (!args.is_object()) {
        return fail(
            fmt::format("invalid args for command `{}`: expected an object of named "
                        "arguments, found {}",
                        cmd, type_name(args)));
    }
    const auto it = args.find(key);
    if (it == args.end()) {
        return fail(
            fmt::format("invalid args `{}` for command `{}`: command {} missing required "
                        "key {}",
                        key, cmd, cmd, key));
    }
    return &*it;
}

}  // namespace

Result<std::string> text(const json& args, std::string_view cmd, std::string_view key) {
    auto v = required(args, cmd, key);
    if (!v) return fail(v.error());
    if (!(*v)->is_string()) {
        return invalid(cmd, key,
                       fmt::format("invalid type: {}, expected a string", type_name(**v)));
    }
    return (*v)->get<std::string>();
}

Result<json> value_array(const json& args, std::string_view cmd, std::string_view key) {
    auto v = required(args, cmd, key);
    if (!v) return fail(v.error());
    if (!(*v)->is_array()) {
        return invalid(cmd, key,
                       fmt::format("invalid type: {}, expected a sequence", type_name(**v)));
    }
    // Only the outer array is checked; the elements are passed on as they are, whatever their
    // types.
    return **v;
}

// Each element must be a two-item array of an SQL text and its list of bind values. For example,
// [["DELETE FROM t", []]] gives one pair, while [["DELETE FROM t"]] fails with "element 0: invalid
// length 1". The first bad element ends the decoding, so a partial list is never returned.
Result<std::vector<database::StatementPair>> statement_pairs(const json& args, std::string_view cmd,
                                                             std::string_view key) {
    auto v = required(args, cmd, key);
    if (!v) return fail(v.error());
    const json& list = **v;
    if (!list.is_array()) {
        return invalid(cmd, key,
                       fmt::format("invalid type: {}, expected a sequence", type_name(list)));
    }
    std::vector<database::StatementPair> pairs;
    pairs.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& pair = list[i];
        if (!pair.is_array()) {
            return invalid(cmd, key,
                           fmt::format("element {}: invalid type: {}, expected a tuple of "
                                       "size 2",
                                       i, type_name(pair)));
        }
        // Must come before the items are read: indexing a const JSON array past its end is
        // undefined behaviour.
        if (pair.size() != 2) {
            return invalid(cmd, key,
                           fmt::format("element {}: invalid length {}, expected a tuple "
                                       "of size 2",
                                       i, pair.size()));
        }
        if (!pair[0].is_string()) {
            return invalid(cmd, key,
                           fmt::format("element {}: invalid type: {}, expected a string", i,
                                       type_name(pair[0])));
        }
        if (!pair[1].is_array()) {
            return invalid(cmd, key,
                           fmt::format("element {}: invalid type: {}, expected a sequence", i,
                                       type_name(pair[1])));
        }
        pairs.push_back({pair[0].get<std::string>(), pair[1]});
    }
    return pairs;
}

Result<std::vector<std::uint8_t>> byte_array(const json& args, std::string_view cmd,
                                             std::string_view key) {
    auto v = required(args, cmd, key);
    if (!v) return fail(v.error());
    const json& list = **v;
    if (!list.is_array()) {
        return invalid(cmd, key,
                       fmt::format("invalid type: {}, expected a sequence", type_name(list)));
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(list.size());
    for (const json& b : list) {
        // The JSON parser stores non-negative integers as unsigned and negative ones as signed,
        // and the branches rely on that. So 255 is accepted here, -1 goes to the second branch,
        // 256 to the third and 1.5 or a text to the last. The signed and unsigned branches differ
        // in the type they read, so that the message shows the number as it was sent.
        if (b.is_number_unsigned() && b.get<std::uint64_t>() <= 255) {
            bytes.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
        } else if (b.is_number_integer() && !b.is_number_unsigned()) {
            return invalid(
                cmd, key,
                fmt::format("invalid value: integer `{}`, expected u8", b.get<std::int64_t>()));
        } else if (b.is_number_unsigned()) {
            return invalid(
                cmd, key,
                fmt::format("invalid value: integer `{}`, expected u8", b.get<std::uint64_t>()));
        } else {
            return invalid(cmd, key, fmt::format("invalid type: {}, expected u8", type_name(b)));
        }
    }
    return bytes;
}

Result<std::optional<std::uint32_t>> optional_u32(const json& args, std::string_view cmd,
                                                  std::string_view key) {
    // `required` is not used because it would report an absent key as an error, which is allowed
    // here. The object check is therefore repeated in this function.
    if (args.is_object()) {
        const auto it = args.find(key);
        if (it == args.end() || it->is_null()) return std::optional<std::uint32_t>{};
        // 9600 is accepted here, while 4294967296 is one above the limit and falls through to the
        // integer refusal below, as -1 does.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() <= 0xFFFFFFFFull) {
            return std::optional<std::uint32_t>{
                static_cast<std::uint32_t>(it->get<std::uint64_t>())};
        }
        if (it->is_number_integer()) {
            // dump() prints signed and unsigned integers alike, so one branch covers both negative
            // and too large values.
            return invalid(cmd, key,
                           fmt::format("invalid value: integer `{}`, expected u32", it->dump()));
        }
        return invalid(cmd, key, fmt::format("invalid type: {}, expected u32", type_name(*it)));
    }
    return fail(
        fmt::format("invalid args for command `{}`: expected an object of named "
                    "arguments, found {}",
                    cmd, type_name(args)));
}

}  // namespace quilby::args
