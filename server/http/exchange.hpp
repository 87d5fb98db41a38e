#pragma once
// One request as the handlers see it, and what they answer: a reply or an HTTP error.
#include <boost/beast/http.hpp>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quilby::server {

namespace http = boost::beast::http;
using json = nlohmann::json;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

struct HttpError {
    int status = 500;
    std::string message;
    json extra = json::object();  // more members beside "error"
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;

    static Reply of(const json& value, int status = 200);
    // A body that is JSON text already.
    static Reply of_text(std::string json_text, int status = 200);
    static Reply empty(int status = 204);
};

using Outcome = std::expected<Reply, HttpError>;

// Shorthands for the usual refusals; each answers {"error": text}.
std::unexpected<HttpError> bad_request(std::string text);
std::unexpected<HttpError> unauthorized(std::string text = "Sesi tidak valid atau sudah berakhir");
std::unexpected<HttpError> forbidden(std::string text);
std::unexpected<HttpError> not_found(std::string text = "Data tidak ditemukan");
std::unexpected<HttpError> conflict(std::string text);
std::unexpected<HttpError> unprocessable(std::string text);
std::unexpected<HttpError> too_many(std::string text);
std::unexpected<HttpError> internal(std::string text);

struct Exchange {
    const Request& request;
    std::string path;  // decoded, without the query
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> params;  // the route's ":name" segments
    std::string remote;                         // peer address

    std::string header(std::string_view name) const;
    std::optional<std::string> query_value(const std::string& key) const;
    // The body as a JSON object; an empty body counts as {}.
    std::expected<json, HttpError> json_body() const;
    http::verb method() const { return request.method(); }
};

}  // namespace quilby::server
