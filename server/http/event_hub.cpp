/*
 * Keeps a mutex-guarded table of sinks, one per subscribed connection, and hands frames to those
 * that match an organisation, a user or a session. Publishing and ending both copy the matching
 * sinks under the lock and call them after releasing it. Ending a session only sends the null
 * frame; the entry stays until its owner calls unsubscribe with the id that subscribe returned.
 */
#include "http/event_hub.hpp"

#include <vector>

namespace quilby::server {

uint64_t EventHub::subscribe(std::string org_id, std::string user_id, std::string session_id,
                             Sink sink) {
    const std::lock_guard lock(mutex_);
    // Ids count up from 1, so a holder can use 0 for "not subscribed".
    const uint64_t id = next_id_++;
    subscribers_.emplace(id, Subscriber{std::move(org_id), std::move(user_id),
                                        std::move(session_id), std::move(sink)});
    return id;
}

template <class Match>
void EventHub::end_where(Match match) {
    // The mutex is not recursive: a sink that led straight to unsubscribe would deadlock if it
    // were called under the lock.
    std::vector<Sink> targets;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [id, s] : subscribers_)
            if (match(s)) targets.push_back(s.sink);
    }
    for (const auto& sink : targets) sink(nullptr);
}

void EventHub::end_session(const std::string& session_id) {
    end_where([&](const Subscriber& s) { return s.session_id == session_id; });
}

void EventHub::end_user_sessions(const std::string& user_id, const std::string& keep) {
    end_where([&](const Subscriber& s) { return s.user_id == user_id && s.session_id != keep; });
}

void EventHub::unsubscribe(uint64_t id) {
    const std::lock_guard lock(mutex_);
    subscribers_.erase(id);
}

void EventHub::publish(const std::string& org_id, const nlohmann::json& event,
                       const std::string& user_id) {
    // The event is serialised once and the matching connections share the string. Invalid UTF-8
    // becomes U+FFFD, where the default handler would throw.
    publish_frame(org_id,
                  std::make_shared<const std::string>(
                      event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
                  user_id);
}

void EventHub::publish_frame(const std::string& org_id, const Frame& frame,
                             const std::string& user_id) {
    // A copied sink may still run after its connection has unsubscribed, so a sink must cope with
    // an owner that is gone.
    std::vector<Sink> targets;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [id, s] : subscribers_)
            if (s.org_id == org_id && (user_id.empty() || s.user_id == user_id))
                targets.push_back(s.sink);
    }
    // Sinks only post to their connection's strand, so calling them unlocked is cheap and safe.
    for (const auto& sink : targets) sink(frame);
}

size_t EventHub::connections(const std::string& org_id) const {
    const std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& [id, s] : subscribers_) n += s.org_id == org_id;
    return n;
}

}  // namespace quilby::server
