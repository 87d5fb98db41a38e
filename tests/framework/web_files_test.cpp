// The embedded table against the built web folder it was made from.
#include "framework/web_files.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace quilby::web {
namespace {

namespace fs = std::filesystem;

// Read when the tests run, so the web folder must still be in the build tree and be the one the
// table was generated from.
const fs::path dist = fs::path(QUILBY_BINARY_DIR) / "web" / "dist";

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A 32-byte digest gives 44 base64 characters and a NUL, which fits the 64-byte buffer. With the 8
// characters of 'sha256- and the closing quote the source is 53 long, the size checked below.
std::string sha256_source(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    unsigned char b64[64] = {};
    EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

// The policy puts script-src between two other directives, so a test can tell whether hashes end
// up in the right one.
WebFileProvider provider() {
    return WebFileProvider(EMBEDDED_WEB_FILES, SCRIPT_HASH_SOURCES, PAGE_INLINE_SCRIPT_HASHES,
                           "default-src 'self'; script-src 'self'; object-src 'none'");
}

TEST(EmbeddedWebFiles, EveryPathAnswersItsExactBytes) {
    const auto p = provider();
    std::set<std::string> seen;
    for (const auto& e : fs::recursive_directory_iterator(dist)) {
        if (!e.is_regular_file()) continue;
        // Table paths start with a slash and are relative to the folder: dist/assets/a.js becomes
        // /assets/a.js.
        const std::string path = "/" + fs::relative(e.path(), dist).generic_string();
        const auto bytes = p.decompressed(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        EXPECT_EQ(*bytes, read_file(e.path())) << path;
        seen.insert(path);
    }
    // Every file on disk was found in the table, so equal counts mean that the table has no
    // entries beyond them.
    EXPECT_EQ(seen.size(), EMBEDDED_WEB_FILES.size());
    EXPECT_TRUE(seen.contains("/index.html"));
}

TEST(EmbeddedWebFiles, EveryScriptAndOnlyScriptsHaveAHashSource) {
    std::set<std::string> expected;
    for (const auto& f : EMBEDDED_WEB_FILES) {
        // The leading slash is cut off because joining an absolute path would replace dist instead
        // of extending it.
        if (f.path.ends_with(".js"))
            expected.insert(sha256_source(read_file(dist / f.path.substr(1))));
    }
    std::set<std::string> actual;
    for (const auto& h : SCRIPT_HASH_SOURCES) {
        // The table may hold empty entries, which stand for no hash.
        if (h.text.empty()) continue;
        EXPECT_EQ(h.kind, HashSource::Kind::script);
        EXPECT_EQ(h.text.size(), 53u);
        actual.insert(std::string(h.text));
    }
    // Without this, two empty sets would count as a match.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(actual, expected);
}

TEST(EmbeddedWebFiles, IdenticalFilesShareOneBlob) {
    // The favicon and the square logo are one picture.
    const EmbeddedWebFile* favicon = nullptr;
    const EmbeddedWebFile* logo = nullptr;
    for (const auto& f : EMBEDDED_WEB_FILES) {
        if (f.path == "/favicon.png") favicon = &f;
        // The logo's name goes on after the dash, so only its start is compared.
        if (f.path.starts_with("/assets/logo_icon-")) logo = &f;
    }
    ASSERT_NE(favicon, nullptr);
    ASSERT_NE(logo, nullptr);
    // Compares addresses, not bytes: two equal copies would fail here.
    EXPECT_EQ(favicon->content.data(), logo->content.data());
    EXPECT_EQ(provider().decompressed(favicon->path), provider().decompressed(logo->path));
}

TEST(WebFileProvider, ServesHtmlWithThePolicyAndFallsBackToIndex) {
    const auto p = provider();
    const auto index = p.serve("/index.html");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->mime_type, "text/html");
    ASSERT_TRUE(index->csp.has_value());
    // Hash sources extend script-src and nothing else.
    const std::string& csp = *index->csp;
    // Cuts out the text from script-src up to the separator before object-src, so a hash placed in
    // another directive is not found.
    const auto script_src =
        csp.substr(csp.find("script-src"), csp.find("; object-src") - csp.find("script-src"));
    for (const auto& h : SCRIPT_HASH_SOURCES) {
        EXPECT_NE(script_src.find(h.text), std::string::npos) << h.text;
    }
    EXPECT_TRUE(csp.starts_with("default-src 'self'; script-src 'self' 'sha256-"));
    EXPECT_TRUE(csp.ends_with("; object-src 'none'"));

    // No file has this path. It is a route inside the web application, so it gets the index page
    // together with its policy.
    const auto route = p.serve("/pos/checkout");
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->bytes, index->bytes);
    EXPECT_TRUE(route->csp.has_value());

    for (const auto& f : EMBEDDED_WEB_FILES) {
        if (!f.path.ends_with(".js")) continue;
        const auto js = p.serve(f.path);
        ASSERT_TRUE(js.has_value());
        EXPECT_EQ(js->mime_type, "text/javascript");
        EXPECT_FALSE(js->csp.has_value());
    }
}

TEST(MimeTypes, ComeFromTheExtension) {
    EXPECT_EQ(mime_type_for("/a/b.css"), "text/css");
    EXPECT_EQ(mime_type_for("/logo.png"), "image/png");
    EXPECT_EQ(mime_type_for("/font.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for("/core.wasm"), "application/wasm");
    // The dot belongs to the folder name, so the file has no extension and gets the general type.
    EXPECT_EQ(mime_type_for("/dir.v2/file"), "application/octet-stream");
    EXPECT_EQ(mime_type_for("/noext"), "application/octet-stream");
}

}  // namespace
}  // namespace quilby::web
