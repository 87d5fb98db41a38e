// Signed updates end to end with real tools: key pairs made by minisign, a test certificate
// authority made by openssl that only these tests trust, and an HTTPS server on a loopback port.
#include "framework/updater/updater.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "app/app_context.hpp"
#include "framework/plugins/updater_plugin.hpp"
#include "framework/updater/manifest.hpp"
#include "https_test_server.hpp"
#include "support/support.hpp"

namespace quilby::framework::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::run_tool;

// The length from sodium_base64_encoded_len includes the NUL that sodium_bin2base64 writes. Three
// bytes of input need 5 characters of room, and the final resize leaves the 4 that are text.
std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// The only platform entry is keyed by current_target(), so the manifest fits whatever machine runs
// the tests. The signature field holds the whole minisig file in base64, comments included.
std::string manifest(const std::string& version, const std::string& url,
                     const std::string& minisig) {
    return json{{"version", version},
                {"notes", "Perbaikan kasir"},
                {"pub_date", "2025-02-01T08:00:00Z"},
                {"platforms", {{current_target(), {{"url", url}, {"signature", base64(minisig)}}}}}}
        .dump();
}

// Keys, certificates and signatures are made once for the suite, while each test gets its own
// server. The work folder is shared as well, so a test that leaves something in it has to empty it
// before the next one looks there.
class UpdaterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        const fs::path d = dir_->path();
        // ASSERT_EQ needs a function that returns void and leaves only that function, so a failing
        // tool is recorded here while the steps after the call still run.
        const auto ok = [](int rc) { ASSERT_EQ(rc, 0); };
        // Two authorities: the one the tests trust, and one they do not.
        for (const std::string ca : {"ca", "other-ca"}) {
            // With -x509 the result is a self-signed certificate instead of a request. -nodes
            // leaves the key without a passphrase, so signing with it below asks for nothing.
            ok(run_tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca + ".key", "-out",
                         ca + ".pem", "-days", "2", "-subj", "/CN=Quilby test " + ca},
                        d));
        }
        // A client that connects to an address matches it against the IP entries of
        // subjectAltName, so the loopback address is listed as one. The extensions are in a file
        // because the signing step below takes them from -extfile.
        test::write_text(d / "server.ext",
                         "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n");
        // Gives each authority a server certificate of the same shape, so ca-server.pem and
        // other-ca-server.pem differ in who signed them and not in what they claim.
        for (const std::string ca : {"ca", "other-ca"}) {
            const std::string name = ca + "-server";
            ok(run_tool({"openssl", "req", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", name + ".key", "-out",
                         name + ".csr", "-subj", "/CN=127.0.0.1"},
                        d));
            ok(run_tool({"openssl", "x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem",
                         "-CAkey", ca + ".key", "-CAcreateserial", "-out", name + ".pem", "-days",
                         "2", "-extfile", "server.ext"},
                        d));
        }
        for (const std::string key : {"good", "other"}) {
            // -W makes a key pair without a password, which lets the signing commands below run
            // unattended.
            ok(run_tool({"minisign", "-G", "-W", "-p", key + ".pub", "-s", key + ".key"}, d));
        }
        // The signed test installer leaves a marker file behind.
        test::write_text(d / "installer.sh",
                         "#!/bin/sh\necho installed > '" + (d / "marker").native() + "'\n");
        // One more line after the signed text is enough to break the signature, and the script
        // would still run if it were ever started.
        test::write_text(d / "tampered.sh", test::read_text(d / "installer.sh") + "echo more\n");
        // -t sets the trusted comment. SetUp searches good.minisig for exactly this text, so the
        // two must change together.
        ok(run_tool({"minisign", "-S", "-s", "good.key", "-m", "installer.sh", "-x", "good.minisig",
                     "-t", "quilby 0.2.7"},
                    d));
        ok(run_tool(
            {"minisign", "-S", "-s", "other.key", "-m", "installer.sh", "-x", "other.minisig"}, d));
        // -l signs the file itself instead of its hash, with the right key, so the only thing to
        // object to is the form of the signature.
        ok(run_tool({"minisign", "-S", "-l", "-s", "good.key", "-m", "installer.sh", "-x",
                     "legacy.minisig"},
                    d));
        fs::create_directories(d / "work");
    }

    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override {
        ASSERT_NE(dir_, nullptr);
        // A marker from an earlier test would make an install look successful, or a refusal look
        // like a run.
        fs::remove(d() / "marker");
        // The server has to exist before the manifests are built, because they carry its URL with
        // the port.
        server_ =
            std::make_unique<test::HttpsTestServer>(d() / "ca-server.pem", d() / "ca-server.key");
        const std::string good = test::read_text(d() / "good.minisig");
        std::string forged = good;
        // Both texts are 12 characters long, so only the trusted comment changes. The signature
        // over the package still holds, and just minisign's second signature, which covers the
        // first one and the comment, can expose the change.
        forged.replace(forged.find("quilby 0.2.7"), 12, "quilby 9.9.9");
        server_->serve("/pkg/installer", test::read_text(d() / "installer.sh"));
        server_->serve("/pkg/tampered", test::read_text(d() / "tampered.sh"));
        server_->serve("/same.json", manifest("0.2.6", server_->url("/pkg/installer"), good));
        server_->serve("/older.json", manifest("0.2.5", server_->url("/pkg/installer"), good));
        server_->serve("/latest.json", manifest("0.2.7", server_->url("/pkg/installer"), good));
        server_->serve("/other-key.json", manifest("0.2.7", server_->url("/pkg/installer"),
                                                   test::read_text(d() / "other.minisig")));
        server_->serve("/legacy.json", manifest("0.2.7", server_->url("/pkg/installer"),
                                                test::read_text(d() / "legacy.minisig")));
        // Pairs the changed script with the signature made for the original one.
        server_->serve("/tampered.json", manifest("0.2.7", server_->url("/pkg/tampered"), good));
        server_->serve("/forged-comment.json",
                       manifest("0.2.7", server_->url("/pkg/installer"), forged));
        // The manifest itself travels over HTTPS; only the package address is plain HTTP, and
        // nothing has to listen there because the check refuses it.
        server_->serve("/http-package.json", manifest("0.2.7", "http://127.0.0.1:1/pkg", good));
    }

    static fs::path d() { return dir_->path(); }

    // The running version is fixed at 0.2.6, which is what makes 0.2.7 newer, 0.2.5 older and
    // 0.2.6 the same in the manifests above.
    UpdaterSettings settings(const std::string& manifest_path) const {
        // A lone string in braces becomes a JSON array of one, since only lists of key and value
        // pairs turn into objects.
        const json config = {{"endpoints", {server_->url(manifest_path)}},
                             {"pubkey", base64(test::read_text(d() / "good.pub"))}};
        auto s = UpdaterSettings::from_config(config, "0.2.6", d() / "work");
        EXPECT_TRUE(s.has_value());
        // The test authority is set on the finished settings, not through the configuration.
        // Without it the server's certificate would chain to nothing the updater trusts.
        s->https.ca_file = (d() / "ca.pem").native();
        return *s;
    }

    // Looks at the whole shared folder, so it also reports what an earlier test left there.
    static bool leftovers() { return !fs::is_empty(d() / "work"); }

    static inline std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<test::HttpsTestServer> server_;
};

TEST_F(UpdaterTest, OffersOnlyANewerVersion) {
    for (const char* path : {"/same.json", "/older.json"}) {
        const auto r = check_for_update(settings(path));
        ASSERT_TRUE(r.has_value()) << r.error();
        // The result has two layers: the outer one says the check worked, and the empty inner one
        // says there is nothing to offer. An older version is therefore no error.
        EXPECT_FALSE(r->has_value()) << path;
    }
    const auto r = check_for_update(settings("/latest.json"));
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_TRUE(r->has_value());
    // The names differ from the manifest's: notes arrives as body and pub_date as date, while
    // currentVersion comes from the settings.
    EXPECT_EQ((*r)->to_json(), (json{{"version", "0.2.7"},
                                     {"currentVersion", "0.2.6"},
                                     {"date", "2025-02-01T08:00:00Z"},
                                     {"body", "Perbaikan kasir"}}));
}

TEST_F(UpdaterTest, AVerifiedPackageIsInstalledFromAPrivateFolder) {
    const auto s = settings("/latest.json");
    const auto offer = check_for_update(s);
    ASSERT_TRUE(offer.has_value() && offer->has_value());
    // Not const, because the package is moved into start_installer further down.
    auto package = download_verified(s, **offer);
    ASSERT_TRUE(package.has_value()) << package.error();
    struct stat st {};
    ASSERT_EQ(::stat(package->file().parent_path().c_str(), &st), 0);
    // Mode 0700 keeps other users out of the folder, so they cannot exchange the file between its
    // verification and its start.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(test::read_text(package->file()), test::read_text(d() / "installer.sh"));

    // The package is given away here, so its path and bytes are compared before this line.
    const auto pid = start_installer(std::move(*package));
    ASSERT_TRUE(pid.has_value()) << pid.error();
    int status = 0;
    // The installer is a child of this process. Waiting for it reaps it and makes sure that the
    // marker is complete before it is read.
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::read_text(d() / "marker"), "installed\n");
    // Later tests expect an empty work folder, so whatever this install left is cleared and the
    // folder made anew.
    fs::remove_all(d() / "work");
    fs::create_directories(d() / "work");
}

TEST_F(UpdaterTest, RefusesEveryPackageThatDoesNotVerify) {
    // Each manifest is paired with a part of the expected error, so a refusal for some other
    // reason, such as a failed download, does not pass.
    const std::pair<const char*, const char*> cases[] = {
        {"/other-key.json", "signed with another key"},
        {"/legacy.json", "not in the prehashed minisign form"},
        {"/tampered.json", "signature does not verify"},
        {"/forged-comment.json", "trusted comment does not verify"},
    };
    for (const auto& [path, reason] : cases) {
        const auto s = settings(path);
        const auto offer = check_for_update(s);
        // The check still makes an offer for these manifests; the signature is judged only once
        // the package is downloaded.
        ASSERT_TRUE(offer.has_value() && offer->has_value()) << path;
        const auto package = download_verified(s, **offer);
        ASSERT_FALSE(package.has_value()) << path;
        EXPECT_NE(package.error().find(reason), std::string::npos) << package.error();
        // A refused package must not stay on disk, where something could still start it.
        EXPECT_FALSE(leftovers()) << path;
    }
    EXPECT_FALSE(fs::exists(d() / "marker"));
}

TEST_F(UpdaterTest, RefusesAnythingButVerifiedHttps) {
    // A certificate from an authority the updater does not trust.
    test::HttpsTestServer stranger(d() / "other-ca-server.pem", d() / "other-ca-server.key");
    // The connection fails on the certificate, so neither the package address nor the signature
    // "x" is ever looked at.
    stranger.serve("/latest.json", manifest("0.2.7", stranger.url("/pkg"), "x"));
    auto s = settings("/latest.json");
    // Only the endpoint is exchanged. The trusted authority remains ca.pem, which did not sign
    // this server's certificate.
    s.endpoints = {stranger.url("/latest.json")};
    const auto untrusted = check_for_update(s);
    ASSERT_FALSE(untrusted.has_value());
    EXPECT_NE(untrusted.error().find("certificate"), std::string::npos) << untrusted.error();

    // The address is refused while the configuration is read, so no server is needed on that port.
    const auto plain = UpdaterSettings::from_config(
        json{{"endpoints", {"http://127.0.0.1:8080/latest.json"}}, {"pubkey", "x"}}, "0.2.6", d());
    ASSERT_FALSE(plain.has_value());
    EXPECT_NE(plain.error().find("HTTPS"), std::string::npos);

    // The package address is judged during the check already, before there is an offer to
    // download.
    const auto http_package = check_for_update(settings("/http-package.json"));
    ASSERT_FALSE(http_package.has_value());
    EXPECT_NE(http_package.error().find("HTTPS"), std::string::npos);
}

TEST_F(UpdaterTest, TheDefaultBuildNeverOffersAnUpdate) {
    // The built-in key is not a valid minisign key, so the updater fails closed.
    const auto config = build_app_context().config.plugins.at("updater");
    auto s = UpdaterSettings::from_config(config, "0.2.6", d() / "work");
    ASSERT_TRUE(s.has_value()) << s.error();
    // An unusable key does not make from_config fail. It is kept as an error inside the settings,
    // and check_for_update reports it.
    EXPECT_FALSE(s->key.has_value());
    // This endpoint offers 0.2.7 to the other tests, so the missing key is the one thing left that
    // can stop the update.
    s->endpoints = {server_->url("/latest.json")};
    s->https.ca_file = (d() / "ca.pem").native();
    const auto r = check_for_update(*s);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("updates are off"), std::string::npos) << r.error();
}

TEST_F(UpdaterTest, ThePluginDownloadsInstallsAndEndsTheProgram) {
    std::optional<int> exit_code;
    // The first callback records the exit code instead of ending the test process, and the second
    // just reports success.
    plugins::ProcessControl control{[&](int code) { exit_code = code; },
                                    []() -> Result<void> { return {}; }};
    plugins::UpdaterPlugin plugin(settings("/latest.json"), control);
    auto commands = plugin.commands();
    // Commands answer through a callback, so the GLib main context is run until the answer is
    // there. The callback writes to a local by reference, which is why call may not return
    // earlier.
    const auto call = [&](const std::string& name) {
        std::optional<Result<json>> answer;
        commands.at(name)(json::object(), CommandCaller{"main", "quilby://localhost/"},
                          [&](Result<json> r) { answer = std::move(r); });
        while (!answer) g_main_context_iteration(nullptr, TRUE);
        return std::move(*answer);
    };
    EXPECT_FALSE(call("install").has_value());  // nothing downloaded yet
    const auto offer = call("check");
    ASSERT_TRUE(offer.has_value()) << offer.error();
    EXPECT_EQ((*offer)["version"], "0.2.7");
    const auto installed = call("download_and_install");
    ASSERT_TRUE(installed.has_value()) << installed.error();
    // The request to exit has already been made when the command's answer arrives.
    EXPECT_EQ(exit_code, 0);
    // The installer runs detached; give it a bounded while to leave its marker.
    for (int i = 0; i < 200 && !fs::exists(d() / "marker"); ++i) {
        // 200 rounds of 50 ms make at most 10 seconds; the loop ends sooner once the marker
        // exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(test::read_text(d() / "marker"), "installed\n");
    // Empties the shared folder again for the tests that check for leftovers.
    fs::remove_all(d() / "work");
    fs::create_directories(d() / "work");
}

}  // namespace
}  // namespace quilby::framework::updater
