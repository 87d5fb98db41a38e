#pragma once
// Fan-out of realtime events to the open connections of one topic: an organisation for the
// WebSocket, an outlet's kitchen for the event stream. Endpoint families call publish(); a
// connection never sees another topic's events. When a session ends, its connections get a null
// frame, which closes them.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace quilby::server {

class EventHub {
  public:
    using Frame = std::shared_ptr<const std::string>;
    using Sink = std::function<void(Frame)>;

    uint64_t subscribe(std::string org_id, std::string user_id, std::string session_id, Sink sink);
    void unsubscribe(uint64_t id);

    void end_session(const std::string& session_id);
    // Every session of the user but `keep` (a password change keeps the one that made it).
    void end_user_sessions(const std::string& user_id, const std::string& keep);

    // Every connection of the organisation; with `user_id`, only that user's connections.
    void publish(const std::string& org_id, const nlohmann::json& event,
                 const std::string& user_id = {});
    // A frame already in its wire form.
    void publish_frame(const std::string& org_id, const Frame& frame,
                       const std::string& user_id = {});
    size_t connections(const std::string& org_id) const;

  private:
    struct Subscriber {
        std::string org_id;
        std::string user_id;
        std::string session_id;
        Sink sink;
    };
    template <class Match>
    void end_where(Match match);
    mutable std::mutex mutex_;
    uint64_t next_id_ = 1;
    std::unordered_map<uint64_t, Subscriber> subscribers_;
};

}  // namespace quilby::server
