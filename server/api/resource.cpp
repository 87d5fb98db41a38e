#include "api/resource.hpp"

#include <charconv>

#include "api/approval_guard.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

constexpr int64_t MAX_PER_PAGE = 500;
constexpr std::string_view COLUMNS = "id, outlet_id, data, status, created_at, updated_at";

std::expected<std::optional<int64_t>, HttpError> query_int(const Exchange& ex,
                                                           const std::string& key) {
    const auto v = ex.query_value(key);
    if (!v || v->empty()) return std::optional<int64_t>{};
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || end != v->data() + v->size()) return bad_request(key + " harus angka");
    return std::optional<int64_t>(n);
}

std::string json_path(const std::string& field) { return "$." + field; }

// Reserved members that a client may not set through the data.
void strip_reserved(json& body) {
    for (const char* key : {"id", "org_id", "outlet_id", "status", "created_at", "updated_at"})
        body.erase(key);
}

std::expected<void, HttpError> allowed(const ResourceSpec& family, const Principal& p,
                                       ResourceOp op) {
    if (family.guard) return family.guard(p, op);
    return {};
}

std::expected<Row, HttpError> load(Db& db, const ResourceSpec& family, const Principal& p,
                                   const std::string& id) {
    auto row = db.one(std::string("SELECT ") + std::string(COLUMNS) +
                          " FROM records WHERE id = ? AND kind = ? AND org_id = ?",
                      {id, family.kind, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found();
    if (family.outlet_scoped && !(*row)->null(1)) {
        auto ok = user_has_outlet(db, p, (*row)->text(1));
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return not_found();
    }
    return std::move(**row);
}

void publish(Services& s, const ResourceSpec& family, const Principal& p, std::string_view action,
             const std::string& id) {
    if (!family.event.empty())
        s.hub.publish(p.org_id, {{"type", family.event}, {"action", action}, {"id", id}});
}

}  // namespace

std::expected<Paging, HttpError> parse_paging(const Exchange& ex) {
    Paging paging;
    auto page = query_int(ex, "page"), per_page = query_int(ex, "per_page");
    auto limit = query_int(ex, "limit"), offset = query_int(ex, "offset");
    for (const auto* r : {&page, &per_page, &limit, &offset})
        if (!*r) return std::unexpected(r->error());
    if (*per_page)
        paging.per_page = **per_page;
    else if (*limit)
        paging.per_page = **limit;
    if (paging.per_page < 1) return bad_request("per_page harus lebih dari 0");
    paging.per_page = std::min(paging.per_page, MAX_PER_PAGE);
    if (*page)
        paging.page = **page;
    else if (*offset)
        paging.page = **offset / paging.per_page + 1;
    if (paging.page < 1) return bad_request("page harus lebih dari 0");
    return paging;
}

json paged(json data, int64_t total, const Paging& paging) {
    const int64_t pages = (total + paging.per_page - 1) / paging.per_page;
    return {{"data", std::move(data)},
            {"total", total},
            {"page", paging.page},
            {"per_page", paging.per_page},
            {"total_pages", pages}};
}

json record_json(const Row& row) {
    json out = json::parse(row.text(2), nullptr, false);
    if (!out.is_object()) out = json::object();
    out["id"] = row.text(0);
    out["outlet_id"] = row.null(1) ? json(nullptr) : json(row.text(1));
    out["status"] = row.text(3);
    out["is_active"] = out.value("is_active", row.text(3) == "active");
    out["created_at"] = row.text(4);
    out["updated_at"] = row.text(5);
    return out;
}

std::expected<json, HttpError> list_records(Services& s, const Exchange& ex,
                                            const ResourceSpec& family, const OutletScope& scope,
                                            const std::string& org_id) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    std::string where = " FROM records WHERE kind = ? AND org_id = ?";
    SqlArgs args{family.kind, org_id};
    if (family.outlet_scoped && scope.outlet_id) {
        where += " AND outlet_id = ?";
        args.emplace_back(*scope.outlet_id);
    }
    if (auto status = ex.query_value("status"); status && !status->empty()) {
        where += " AND status = ?";
        args.emplace_back(*status);
    }
    for (const auto& field : family.filters) {
        if (auto v = ex.query_value(field); v && !v->empty()) {
            where += " AND CAST(json_extract(data, ?) AS TEXT) = ?";
            args.emplace_back(json_path(field));
            args.emplace_back(*v);
        }
    }
    if (auto term = ex.query_value("search"); term && !term->empty() && !family.search.empty()) {
        std::string pattern = "%";
        for (const char c : *term) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += c;
        }
        pattern += '%';
        where += " AND (";
        for (size_t i = 0; i < family.search.size(); ++i) {
            where += i ? " OR " : "";
            where += "json_extract(data, ?) LIKE ? ESCAPE '\\'";
            args.emplace_back(json_path(family.search[i]));
            args.emplace_back(pattern);
        }
        where += ")";
    }
    return s.store.read([&](Db& db) -> std::expected<json, HttpError> {
        auto total = db.one("SELECT COUNT(*)" + where, args);
        if (!total) return internal(total.error());
        std::string order = " ORDER BY created_at DESC, id";
        SqlArgs page_args = args;
        if (!family.sort_field.empty()) {
            order = " ORDER BY json_extract(data, ?), id";
            page_args.emplace_back(json_path(family.sort_field));
        }
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        auto rows = db.all(
            std::string("SELECT ") + std::string(COLUMNS) + where + order + " LIMIT ? OFFSET ?",
            page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(record_json(r));
        return paged(std::move(data), (*total)->integer(0), *paging);
    });
}

void register_resource(Api& api, ResourceSpec family_in) {
    const auto family = std::make_shared<const ResourceSpec>(std::move(family_in));
    Services& s = api.services();
    const ScopeRule list_rule{family->outlet_scoped, family->all_outlets_list};
    const ScopeRule write_rule{family->outlet_scoped, false};

    api.authed(http::verb::get, family->path,
               [&s, family, list_rule](Exchange& ex, const Principal& p) -> Outcome {
                   if (auto ok = allowed(*family, p, ResourceOp::list); !ok)
                       return std::unexpected(ok.error());
                   auto scope = outlet_scope(s, ex, p, list_rule);
                   if (!scope) return std::unexpected(scope.error());
                   auto list = list_records(s, ex, *family, *scope, p.org_id);
                   if (!list) return std::unexpected(list.error());
                   return Reply::of(*list);
               });

    api.authed(http::verb::get, family->path + "/:id",
               [&s, family](Exchange& ex, const Principal& p) -> Outcome {
                   if (auto ok = allowed(*family, p, ResourceOp::read); !ok)
                       return std::unexpected(ok.error());
                   auto row = s.store.read(
                       [&](Db& db) { return load(db, *family, p, ex.params.at("id")); });
                   if (!row) return std::unexpected(row.error());
                   return Reply::of(record_json(*row));
               });

    if (family->read_only) return;

    api.authed(
        http::verb::post, family->path,
        [&s, family, write_rule](Exchange& ex, const Principal& p) -> Outcome {
            if (auto ok = allowed(*family, p, ResourceOp::create); !ok)
                return std::unexpected(ok.error());
            auto body = ex.json_body();
            if (!body) return std::unexpected(body.error());
            for (const auto& field : family->required) {
                const auto it = body->find(field);
                if (it == body->end() || !it->is_string() || it->get<std::string>().empty())
                    return unprocessable(field + " wajib diisi");
            }
            auto scope = outlet_scope(s, ex, p, write_rule);
            if (!scope) return std::unexpected(scope.error());
            strip_reserved(*body);
            const std::string id = random_uuid();
            const std::string now = iso_utc(s.now());
            auto created = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
                if (!family->create_surface.empty())
                    if (auto ok = require_approval(db, s, p, family->create_surface); !ok)
                        return std::unexpected(ok.error());
                auto r = db.run(
                    "INSERT INTO records (id, org_id, outlet_id, kind, data, status, created_at, "
                    "updated_at) VALUES (?, ?, ?, ?, ?, 'active', ?, ?)",
                    {id, p.org_id, family->outlet_scoped ? SqlValue(scope->outlet_id) : SqlValue(),
                     family->kind, body->dump(), now, now});
                if (!r) return internal(r.error());
                auto row = load(db, *family, p, id);
                if (!row) return std::unexpected(row.error());
                return record_json(*row);
            });
            if (!created) return std::unexpected(created.error());
            publish(s, *family, p, "created", id);
            return Reply::of(*created, 201);
        });

    const auto update = [&s, family](Exchange& ex, const Principal& p) -> Outcome {
        if (auto ok = allowed(*family, p, ResourceOp::update); !ok)
            return std::unexpected(ok.error());
        auto body = ex.json_body();
        if (!body) return std::unexpected(body.error());
        strip_reserved(*body);
        const std::string& id = ex.params.at("id");
        auto updated = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
            auto row = load(db, *family, p, id);
            if (!row) return std::unexpected(row.error());
            if (!family->update_surface.empty())
                if (auto ok = require_approval(db, s, p, family->update_surface); !ok)
                    return std::unexpected(ok.error());
            json data = json::parse(row->text(2), nullptr, false);
            if (!data.is_object()) data = json::object();
            data.update(*body);  // top-level members replace, others stay
            auto r = db.run("UPDATE records SET data = ?, updated_at = ? WHERE id = ?",
                            {data.dump(), iso_utc(s.now()), id});
            if (!r) return internal(r.error());
            auto fresh = load(db, *family, p, id);
            if (!fresh) return std::unexpected(fresh.error());
            return record_json(*fresh);
        });
        if (!updated) return std::unexpected(updated.error());
        publish(s, *family, p, "updated", id);
        return Reply::of(*updated);
    };
    api.authed(http::verb::put, family->path + "/:id", update);
    api.authed(http::verb::patch, family->path + "/:id", update);

    api.authed(http::verb::delete_, family->path + "/:id",
               [&s, family](Exchange& ex, const Principal& p) -> Outcome {
                   if (auto ok = allowed(*family, p, ResourceOp::remove); !ok)
                       return std::unexpected(ok.error());
                   const std::string& id = ex.params.at("id");
                   auto removed = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
                       auto row = load(db, *family, p, id);
                       if (!row) return std::unexpected(row.error());
                       if (!family->delete_surface.empty())
                           if (auto ok = require_approval(db, s, p, family->delete_surface); !ok)
                               return std::unexpected(ok.error());
                       auto r = db.run("DELETE FROM records WHERE id = ?", {id});
                       if (!r) return internal(r.error());
                       return {};
                   });
                   if (!removed) return std::unexpected(removed.error());
                   publish(s, *family, p, "deleted", id);
                   return Reply::of({{"success", true}, {"id", id}});
               });

    for (const auto& action : family->actions) {
        api.authed(http::verb::post, family->path + "/:id/" + action.name,
                   [&s, family, action](Exchange& ex, const Principal& p) -> Outcome {
                       if (auto ok = allowed(*family, p, ResourceOp::action); !ok)
                           return std::unexpected(ok.error());
                       const std::string& id = ex.params.at("id");
                       auto changed = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
                           auto row = load(db, *family, p, id);
                           if (!row) return std::unexpected(row.error());
                           auto r =
                               db.run("UPDATE records SET status = ?, updated_at = ? WHERE id = ?",
                                      {action.status, iso_utc(s.now()), id});
                           if (!r) return internal(r.error());
                           auto fresh = load(db, *family, p, id);
                           if (!fresh) return std::unexpected(fresh.error());
                           return record_json(*fresh);
                       });
                       if (!changed) return std::unexpected(changed.error());
                       publish(s, *family, p, action.name, id);
                       return Reply::of(*changed);
                   });
    }
}

}  // namespace quilby::server
