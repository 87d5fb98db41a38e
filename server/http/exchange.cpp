/*
 * Builds the answers a handler can return and reads the parts of a request it works from. A
 * refusal is an unexpected HttpError, which converts to a std::expected of whatever value type the
 * caller returns. The same call can therefore leave a field reader, json_body or a handler, and
 * the error passes upwards unchanged.
 */
#include "http/exchange.hpp"

#include "http/json_input.hpp"

namespace quilby::server {

Reply Reply::of(const json& value, int status) {
    Reply r;
    r.status = status;
    // Invalid UTF-8 in a string is replaced with U+FFFD, where the default handler would throw.
    r.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

Reply Reply::of_text(std::string json_text, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(json_text);
    return r;
}

Reply Reply::empty(int status) {
    Reply r;
    r.status = status;
    // A new Reply claims JSON, which would be wrong for an answer without a body.
    r.content_type.clear();
    return r;
}

namespace {
std::unexpected<HttpError> refuse(int status, std::string text) {
    return std::unexpected(HttpError{status, std::move(text)});
}
}  // namespace

std::unexpected<HttpError> bad_request(std::string text) { return refuse(400, std::move(text)); }
std::unexpected<HttpError> unauthorized(std::string text) { return refuse(401, std::move(text)); }
std::unexpected<HttpError> forbidden(std::string text) { return refuse(403, std::move(text)); }
std::unexpected<HttpError> not_found(std::string text) { return refuse(404, std::move(text)); }
std::unexpected<HttpError> conflict(std::string text) { return refuse(409, std::move(text)); }
std::unexpected<HttpError> unprocessable(std::string text) { return refuse(422, std::move(text)); }
std::unexpected<HttpError> too_many(std::string text) { return refuse(429, std::move(text)); }
std::unexpected<HttpError> internal(std::string text) { return refuse(500, std::move(text)); }

// The lookup ignores case, and a missing header reads the same as an empty one.
std::string Exchange::header(std::string_view name) const {
    const auto it = request.find(name);
    return it == request.end() ? std::string() : std::string(it->value());
}

std::optional<std::string> Exchange::query_value(const std::string& key) const {
    const auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

std::expected<json, HttpError> Exchange::json_body() const {
    const auto& body = request.body();
    // A body of blanks alone counts as empty too, so the handler meets missing fields and not a
    // JSON error.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) return json::object();
    auto value = parse_json_input(body);
    if (!value) return bad_request(json_fault_text(value.error()));
    if (!value->is_object()) return bad_request("Body harus berupa objek JSON");
    return std::move(*value);
}

}  // namespace quilby::server
