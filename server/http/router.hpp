#pragma once
// Method and path patterns ("/api/v1/pin-approval/:id/approve") to handlers.
#include <functional>
#include <string>
#include <vector>

#include "http/exchange.hpp"

namespace quilby::server {

using Handler = std::function<Outcome(Exchange&)>;

class Router {
  public:
    void add(http::verb method, std::string pattern, Handler handler);

    // Fills `ex.params` and runs the handler; 404 for an unknown path, 405 for a known path
    // with another method.
    Outcome dispatch(Exchange& ex) const;
    bool knows_path(const std::string& path) const;

  private:
    struct Route {
        http::verb method;
        std::vector<std::string> segments;
        Handler handler;
    };
    static std::vector<std::string_view> split(std::string_view path);
    static bool match(const Route& route, const std::vector<std::string_view>& parts,
                      std::map<std::string, std::string>* params);
    std::vector<Route> routes_;
};

}  // namespace quilby::server
