#pragma once
// Reading a plugin command's JSON arguments with error texts that name the command and key.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quilby::framework::plugins {

class Args {
  public:
    Args(std::string command, const nlohmann::json& args)
        : command_(std::move(command)), args_(args.is_object() ? args : empty()) {}

    const std::string& command() const { return command_; }
    const nlohmann::json& raw() const { return args_; }
    bool has(std::string_view key) const;

    Result<std::string> text(std::string_view key) const;
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<bool> flag(std::string_view key, bool fallback) const;
    Result<double> number(std::string_view key) const;
    Result<std::optional<double>> optional_number(std::string_view key) const;
    Result<std::vector<std::string>> texts(std::string_view key) const;
    /** The nested object under `key` (an options object); empty when absent or null. */
    Result<Args> object(std::string_view key) const;

    std::unexpected<std::string> invalid(std::string_view key, std::string_view expected) const;

  private:
    static const nlohmann::json& empty();
    const nlohmann::json* find(std::string_view key) const;

    std::string command_;
    nlohmann::json args_;
};

}  // namespace quilby::framework::plugins
