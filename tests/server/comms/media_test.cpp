// Images for tickets and chat: judged by their bytes, up to 10 MiB, stored under a fresh name
// and served without a session under the comms prefix.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// The signature is built with an explicit count of 8 and followed by 64 filler bytes. That is no
// decodable picture, so the 201 it gets below shows that the leading bytes are enough to be
// accepted.
const std::string PNG = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x01');

class Media : public ::testing::Test {
  protected:
    TestServer srv;
    std::string cashier = srv.cashier_token();

    // Writes the multipart body by hand and declares image/png whatever the bytes are, so a
    // refusal can't come from the declared type. An empty token leaves the Authorization header
    // out. The boundary must not occur in `bytes`, or the part would end early.
    Answer upload(const std::string& bytes, const std::string& filename, const std::string& token) {
        const std::string boundary = "----quilbyMedia0d9c";
        const std::string body = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" +
                                 filename + "\"\r\nContent-Type: image/png\r\n\r\n" + bytes +
                                 "\r\n--" + boundary + "--\r\n";
        Headers headers;
        if (!token.empty()) headers["Authorization"] = "Bearer " + token;
        return srv.request_raw(bhttp::verb::post, "/api/v1/comms/uploads/image", body,
                               "multipart/form-data; boundary=" + boundary, headers);
    }
};

TEST_F(Media, AnImageIsStoredUnderAFreshNameAndServedWithItsType) {
    // Any signed-in user: a cashier reporting a problem attaches a screenshot too.
    const auto r = upload(PNG, "../../etc/layar.png", cashier);
    ASSERT_EQ(r.status, 201) << r.raw;
    const std::string url = r.body["url"];
    const std::string name = r.body["filename"];
    EXPECT_EQ(url, "/api/v1/comms/media/" + name);
    EXPECT_EQ(name.find("layar"), std::string::npos);
    EXPECT_TRUE(name.ends_with(".png")) << name;

    const auto served = srv.get(url);
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(served.raw, PNG);
    EXPECT_EQ(served.headers["Content-Type"], "image/png");
    EXPECT_EQ(served.headers["X-Content-Type-Options"], "nosniff");
    // A name that was never stored and one whose encoded slash would climb out of the media
    // directory both end as 404.
    EXPECT_EQ(srv.get("/api/v1/comms/media/" + std::string(32, 'a') + ".png").status, 404);
    EXPECT_EQ(srv.get("/api/v1/comms/media/..%2Fserver.db").status, 404);
}

TEST_F(Media, TheBytesAndTheSizeDecideNotTheName) {
    // Name and declared type both say PNG here, so just the content can cause the 400.
    const auto text = upload("just some text, not a picture", "catatan.png", cashier);
    EXPECT_EQ(text.status, 400);
    EXPECT_EQ(text.body["error"], "Format file harus JPG, PNG, atau WebP");
    EXPECT_EQ(upload(PNG, "x.png", "").status, 401);

    // More than a product photo may be: this endpoint's limit is its own.
    const auto six_mb = upload(PNG + std::string(6 * 1024 * 1024, '\0'), "besar.png", cashier);
    EXPECT_EQ(six_mb.status, 201) << six_mb.raw.substr(0, 200);
    const std::string over = std::to_string(11 * 1024 * 1024);
    // The header declares 11 MiB, 11534336 bytes, but hardly any body follows. The 413 therefore
    // has to come from Content-Length alone; a server that waited for the rest would not get to
    // answer.
    const auto big = raw_exchange(
        srv.port(),
        "POST /api/v1/comms/uploads/image HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + cashier +
            "\r\nContent-Type: multipart/form-data; boundary=b\r\n" + "Content-Length: " + over +
            "\r\n\r\n--b\r\n");
    EXPECT_EQ(big.data.substr(0, 12), "HTTP/1.1 413") << big.data.substr(0, 200);
}

}  // namespace
}  // namespace quilby::server::testing
