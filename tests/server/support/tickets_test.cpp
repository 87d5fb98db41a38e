// Support tickets over real HTTP: the checks on a new ticket, the simulated desk's first answer
// and its queue, reading as the end of "unread", replies, the one rating, and the page's
// context kept for the desk but out of every answer and log.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Each test gets its own server, so totals and queue positions start from nothing.
class Tickets : public ::testing::Test {
  protected:
    TestServer srv;
    // Initialised from srv, so it must stay declared after it: members are built in declaration
    // order.
    std::string owner = srv.owner_token();

    json ticket(const json& fields, const std::string& token = {}) {
        json body = {{"subject", "Struk tidak tercetak"},
                     {"category", "bug"},
                     {"message", "Setelah update struk tidak keluar"},
                     {"attachment_url", ""}};
        // Overwrites key by key, so a test names only the fields it cares about.
        for (const auto& [k, v] : fields.items()) body[k] = v;
        const auto r = srv.post("/api/v1/support/tickets", body, token.empty() ? owner : token);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    // Goes through a test route without a token. The status is not checked here, because some
    // tests expect 422 or 404.
    Answer staff(const std::string& id, const json& body) {
        return srv.post("/api/v1/test/support/tickets/" + id + "/reply", body);
    }
    // This GET has an effect: it ends the ticket's unread state. Use listed() where that state
    // must survive the look.
    json read(const std::string& id, const std::string& token = {}) {
        const auto r = srv.get("/api/v1/support/tickets/" + id, token.empty() ? owner : token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    // Finds the ticket in the owner's list without opening it. A missing ticket fails the test and
    // gives a null value, so later comparisons fail as well instead of crashing.
    json listed(const std::string& id) {
        const auto list = srv.get("/api/v1/support/tickets", owner);
        for (const auto& t : list.body["data"])
            if (t["id"] == id) return t;
        ADD_FAILURE() << "ticket " << id << " not listed";
        return {};
    }
};

TEST_F(Tickets, ANewTicketIsCheckedBeforeAnythingIsStored) {
    struct Case {
        json fields;
        int status;
        std::string error;
    };
    // One letter in two UTF-8 bytes. Two hundred of them make 400 bytes, which a limit of 200
    // counted in bytes would refuse.
    const std::string e_acute = "\xC3\xA9";
    // Each text is one character over its limit: 201 against 200, and 5001 against 5000.
    std::string two_hundred_wide, long_subject(201, 'a'), long_message(5001, 'a');
    for (int i = 0; i < 200; ++i) two_hundred_wide += e_acute;
    // A value of the wrong JSON type gives 400, a value that breaks a rule gives 422. The subject
    // " ab " has four characters but only two once trimmed, so it is too short.
    // "//elsewhere.test/a.png" begins with a slash like the accepted media path, yet a browser
    // would take it to another host.
    const std::vector<Case> cases = {
        {{{"subject", " ab "}}, 422, "Judul minimal 3 karakter"},
        {{{"subject", long_subject}}, 422, "Judul maksimal 200 karakter"},
        {{{"message", "ok"}}, 422, "Deskripsi minimal 3 karakter"},
        {{{"message", long_message}}, 422, "Deskripsi maksimal 5000 karakter"},
        {{{"category", "hack"}}, 422, "Kategori tidak dikenal: hack"},
        {{{"subject", 12345}}, 400, "subject harus berupa teks"},
        {{{"attachment_url", "javascript:alert(1)"}}, 422, "Alamat lampiran tidak valid"},
        {{{"attachment_url", "//elsewhere.test/a.png"}}, 422, "Alamat lampiran tidak valid"},
        {{{"app_context", json::array({1})}}, 400, "app_context harus berupa objek"},
        // Characters count, not bytes: 200 two-byte letters are a subject of 200.
        {{{"subject", two_hundred_wide}}, 201, ""},
        {{{"attachment_url", "https://cdn.example.test/shot.png"}}, 201, ""},
        {{{"attachment_url", "/api/v1/comms/media/x.png"}}, 201, ""},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.dump().substr(0, 80));
        // Built here and not through ticket(), which expects 201 each time.
        json body = {{"subject", "Struk tidak tercetak"},
                     {"category", "bug"},
                     {"message", "Setelah update struk tidak keluar"}};
        for (const auto& [k, v] : c.fields.items()) body[k] = v;
        const auto r = srv.post("/api/v1/support/tickets", body, owner);
        EXPECT_EQ(r.status, c.status) << r.raw;
        if (c.status == 201) {
            ++stored;
            continue;
        }
        EXPECT_EQ(r.body["error"], c.error);
    }
    // Three cases expect 201, so the total must be 3. A refused ticket that had been stored all
    // the same would raise it. The count is taken before the next ticket is made.
    EXPECT_EQ(srv.get("/api/v1/support/tickets", owner).body["total"], stored);

    // No category is a bug report.
    const json bare = srv.post("/api/v1/support/tickets",
                               {{"subject", "Tanpa kategori"}, {"message", "Isi kendala"}}, owner)
                          .body;
    EXPECT_EQ(bare["category"], "bug");
}

TEST_F(Tickets, TheAssistantAnswersAtOnceAndLostDataOrMoneyJoinsTheQueue) {
    // The assistant's answer leaves the next move to the merchant, hence awaiting_customer and no
    // place in the queue.
    const json bug = ticket({{"category", "bug"}});
    EXPECT_EQ(bug["status"], "awaiting_customer");
    EXPECT_TRUE(bug["queue_position"].is_null());
    // Must stop the test on failure: indexing a const JSON array past its end is undefined
    // behaviour.
    ASSERT_EQ(bug["messages"].size(), 2u);
    EXPECT_EQ(bug["messages"][0]["sender_type"], "merchant");
    EXPECT_EQ(bug["messages"][0]["body"], "Setelah update struk tidak keluar");
    EXPECT_EQ(bug["messages"][1]["sender_type"], "agent");
    EXPECT_EQ(bug["messages"][1]["sender_name"], "AI CS Quilby");

    // The order of these two calls matters, since places are given in order of arrival: lost gets
    // 1, money gets 2.
    const json lost = ticket({{"category", "data_loss"}});
    const json money = ticket({{"category", "financial"}});
    EXPECT_EQ(lost["status"], "escalated");
    EXPECT_EQ(lost["queue_position"], 1);
    EXPECT_EQ(money["status"], "escalated");
    EXPECT_EQ(money["queue_position"], 2);

    // The first one done, the second is next.
    ASSERT_EQ(
        staff(lost["id"], {{"body", "Data sudah kami pulihkan"}, {"status", "resolved"}}).status,
        200);
    // The place is worked out from who still waits: with lost resolved, money moves from 2 to 1
    // without being touched itself.
    EXPECT_EQ(read(money["id"])["queue_position"], 1);
    EXPECT_TRUE(read(lost["id"])["queue_position"].is_null());

    // Staff may escalate any ticket; it takes no place in the queue.
    ASSERT_EQ(staff(bug["id"], {{"status", "escalated"}}).status, 200);
    // The status is now the same as that of money, yet the place is null, so a place in the queue
    // cannot be derived from the status alone.
    const json escalated = read(bug["id"]);
    EXPECT_EQ(escalated["status"], "escalated");
    EXPECT_TRUE(escalated["queue_position"].is_null());
    EXPECT_EQ(read(money["id"])["queue_position"], 1);

    // Three refusals: a status the desk may not set, a reply with neither text nor status, and an
    // unknown ticket.
    EXPECT_EQ(staff(bug["id"], {{"status", "closed"}}).status, 422);
    EXPECT_EQ(staff(bug["id"], json::object()).status, 422);
    EXPECT_EQ(staff("no-such-ticket", {{"body", "halo"}}).status, 404);
}

TEST_F(Tickets, ADeskMessageIsUnreadUntilTheTicketIsRead) {
    const json t = ticket({});
    const std::string id = t["id"];
    // The assistant's answer came after the merchant's message.
    EXPECT_EQ(listed(id)["unread_for_merchant"], true);
    EXPECT_EQ(listed(id)["message_count"], 2);
    // The answer to the read itself already says false, and the list agrees afterwards.
    EXPECT_EQ(read(id)["unread_for_merchant"], false);
    EXPECT_EQ(listed(id)["unread_for_merchant"], false);

    // Moves the clock so that the staff message gets a later time than the first two; the
    // comparison of last_message_at below needs a strict difference.
    srv.advance_clock(60);
    ASSERT_EQ(staff(id, {{"body", "Sudah kami cek"}, {"sender_name", "Sari"}}).status, 200);
    // Taken before read(), which would clear the flag. The count goes from 2 to 3.
    const json row = listed(id);
    EXPECT_EQ(row["unread_for_merchant"], true);
    EXPECT_EQ(row["message_count"], 3);
    // Compared as text, which orders timestamps correctly as long as they share one ISO format.
    EXPECT_GT(row["last_message_at"].get<std::string>(), t["last_message_at"].get<std::string>());
    const json detail = read(id);
    EXPECT_EQ(detail["messages"][2]["sender_type"], "staff");
    EXPECT_EQ(detail["messages"][2]["sender_name"], "Sari");

    // Newest conversation first.
    const json later = ticket({{"subject", "Kedua"}});
    // The clock is not moved between the staff reply and this ticket, and the new one must still
    // come first.
    EXPECT_EQ(srv.get("/api/v1/support/tickets", owner).body["data"][0]["id"], later["id"]);
}

TEST_F(Tickets, RepliesGoOnUntilTheTicketIsResolved) {
    const std::string id = ticket({})["id"];
    // Spaces alone count as an empty message.
    EXPECT_EQ(
        srv.post("/api/v1/support/tickets/" + id + "/messages", {{"body", "   "}}, owner).status,
        422);
    const auto r =
        srv.post("/api/v1/support/tickets/" + id + "/messages", {{"body", "Masih gagal"}}, owner);
    ASSERT_EQ(r.status, 201) << r.raw;
    // Answered: the desk works on it again.
    EXPECT_EQ(r.body["status"], "investigating");
    EXPECT_EQ(r.body["messages"].back()["sender_type"], "merchant");
    EXPECT_EQ(r.body["messages"].back()["body"], "Masih gagal");

    ASSERT_EQ(staff(id, {{"body", "Sudah beres"}, {"status", "resolved"}}).status, 200);
    const auto late =
        srv.post("/api/v1/support/tickets/" + id + "/messages", {{"body", "Satu lagi"}}, owner);
    // The text itself would be acceptable; it is the state of the ticket that refuses it, hence
    // 409 and not 422.
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.body["error"], "Tiket sudah selesai");
}

TEST_F(Tickets, AResolvedTicketIsRatedOnceFromOneToFive) {
    const std::string id = ticket({})["id"];
    const std::string path = "/api/v1/support/tickets/" + id + "/csat";
    // A valid score, so the refusal can only come from the ticket not being resolved yet.
    const auto early = srv.post(path, {{"score", 5}}, owner);
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.body["error"], "Penilaian hanya untuk tiket yang sudah selesai");

    ASSERT_EQ(staff(id, {{"status", "resolved"}}).status, 200);
    // 0 and 6 lie just outside the range. A missing score is also 422, but a score sent as text is
    // 400. None of these attempts uses up the one rating, as the 4 below is still accepted.
    EXPECT_EQ(srv.post(path, {{"score", 0}}, owner).status, 422);
    EXPECT_EQ(srv.post(path, {{"score", 6}}, owner).status, 422);
    EXPECT_EQ(srv.post(path, json::object(), owner).status, 422);
    EXPECT_EQ(srv.post(path, {{"score", "4"}}, owner).status, 400);
    const auto rated = srv.post(path, {{"score", 4}}, owner);
    ASSERT_EQ(rated.status, 200) << rated.raw;
    EXPECT_EQ(rated.body["csat_score"], 4);
    const auto again = srv.post(path, {{"score", 5}}, owner);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["error"], "Tiket ini sudah dinilai");
    // The refused 5 has not replaced the stored 4.
    EXPECT_EQ(read(id)["csat_score"], 4);
}

TEST_F(Tickets, AnotherOrganisationNeitherSeesNorTouchesTheTickets) {
    const std::string id = ticket({})["id"];
    // Resolved first, so that the stranger's rating would otherwise be allowed. Its 404 below then
    // comes from the organisation and not from the ticket's state.
    ASSERT_EQ(staff(id, {{"status", "resolved"}}).status, 200);
    const std::string stranger =
        srv.register_org("Toko Sebelah", "owner@sebelah.test")["access_token"];
    EXPECT_EQ(srv.get("/api/v1/support/tickets", stranger).body["total"], 0);
    // The same status as for an id that does not exist, so the answer does not reveal that the
    // ticket is there.
    EXPECT_EQ(srv.get("/api/v1/support/tickets/" + id, stranger).status, 404);
    EXPECT_EQ(srv.post("/api/v1/support/tickets/" + id + "/messages", {{"body", "halo"}}, stranger)
                  .status,
              404);
    EXPECT_EQ(srv.post("/api/v1/support/tickets/" + id + "/csat", {{"score", 1}}, stranger).status,
              404);
    // Still unrated: the stranger's score of 1 was not stored.
    EXPECT_EQ(read(id)["csat_score"], nullptr);
    // Everyone of the organisation may follow its tickets; nobody without a session.
    EXPECT_EQ(srv.get("/api/v1/support/tickets/" + id, srv.cashier_token()).status, 200);
    EXPECT_EQ(srv.get("/api/v1/support/tickets").status, 401);
}

// Does without the fixture, because the access log has to be switched on in the configuration
// before the server is built.
TEST(TicketContext, IsKeptForTheDeskButNeverAnsweredOrLogged) {
    ServerConfig config = test_config();
    config.access_log = true;
    TestServer srv(config);
    const std::string owner = srv.owner_token();
    // One marker sits in a top-level field and in a nested error, so a single text search finds a
    // leak of either.
    const json context = {{"platform", "desktop"},
                          {"app_version", "0.2.6"},
                          {"user_agent", "marker-7f3a-agent"},
                          {"recent_errors", {{{"kind", "api"}, {"message", "marker-7f3a-error"}}}}};
    ::testing::internal::CaptureStderr();
    const auto made = srv.post("/api/v1/support/tickets",
                               {{"subject", "Sinkron gagal"},
                                {"category", "bug"},
                                {"message", "Tidak bisa sinkron"},
                                {"app_context", context}},
                               owner);
    const std::string id = made.body.value("id", "");
    const auto read = srv.get("/api/v1/support/tickets/" + id, owner);
    const auto list = srv.get("/api/v1/support/tickets", owner);
    // The capture ends before the first assertion. A fatal one in between would leave stderr
    // captured, and its output would be lost to whoever reads the test run.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(made.status, 201) << made.raw;
    // Shows that the requests were logged and captured; with an empty log the next check would
    // pass without proving anything.
    EXPECT_NE(log.find("/api/v1/support/tickets"), std::string::npos) << log;
    EXPECT_EQ(log.find("marker-7f3a"), std::string::npos) << log;
    // Searches the raw text, so the marker is found under whatever key it might appear.
    for (const auto* a : {&made, &read, &list})
        EXPECT_EQ(a->raw.find("marker-7f3a"), std::string::npos);
    // The desk's route gives the context back whole, equal to what was sent.
    EXPECT_EQ(srv.get("/api/v1/test/support/tickets/" + id).body["app_context"], context);
}

}  // namespace
}  // namespace quilby::server::testing
