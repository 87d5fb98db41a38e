// A purchase document sent by WhatsApp: it reaches the outbox through the active sender, and
// with the sender off the refusal says it is not switched on.
#include "server/supply/supply_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Sends purchase documents through the WhatsApp endpoint as the manager and looks in the test
// outbox to see what was really passed on. The test's own endpoints read that outbox and switch
// the organisation's sender on or off. The sender must be on for a send to succeed, so the test
// turns it on again before trying bad input.
class DocumentMessages : public SupplyFixture {
  protected:
    Answer send(const json& body) {
        return srv.post("/api/v1/whatsapp/send-document", body, manager);
    }
    json outbox() { return srv.get("/api/v1/test/whatsapp/outbox?org_id=" + org_id).body["data"]; }
    void sender(bool active) {
        ASSERT_EQ(srv.post("/api/v1/test/whatsapp/sender", {{"org_id", org_id}, {"active", active}})
                      .status,
                  200);
    }
};

TEST_F(DocumentMessages, TheOutboxHoldsTheTextWhileTheSenderIsOn) {
    const std::string text = "Yth. *CV Sumber Pangan*,\n📋 *PURCHASE ORDER*";
    const auto r =
        send({{"phone", "6281234567890"}, {"message", text}, {"file", ""}, {"filename", ""}});
    ASSERT_EQ(r.status, 200) << r.raw;
    // The newest message is the last one in the outbox.
    const json sent = outbox().back();
    EXPECT_EQ(sent["message"], text);
    EXPECT_EQ(sent["phone"], "6281234567890");
    EXPECT_EQ(sent["kind"], "purchase_document");

    sender(false);
    // The size is compared afterwards, so a refused send is shown to leave nothing behind.
    const size_t before = outbox().size();
    const auto off = send({{"phone", "6281234567890"}, {"message", text}});
    EXPECT_EQ(off.status, 422);
    EXPECT_NE(off.body["error"].get<std::string>().find("belum diaktifkan"), std::string::npos)
        << off.raw;
    EXPECT_EQ(outbox().size(), before);
    sender(true);

    // With the sender on, these refusals come from the input: an empty phone, a blank message, and
    // a phone sent as a number.
    for (const json& bad : {json{{"phone", ""}, {"message", text}},
                            json{{"phone", "6281234567890"}, {"message", "  "}},
                            json{{"phone", 6281234567890}, {"message", text}}})
        EXPECT_TRUE(send(bad).status == 400 || send(bad).status == 422) << bad;
}

}  // namespace
}  // namespace quilby::server::testing
