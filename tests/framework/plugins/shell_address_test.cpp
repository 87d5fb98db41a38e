// The shell opens web, mail and telephone addresses and nothing else.
#include <gtest/gtest.h>

#include "framework/plugins/shell_plugin.hpp"

namespace quilby::framework::plugins {
namespace {

TEST(ShellAddress, OnlyWebMailAndTelephone) {
    // The scheme is matched without regard to case, and plain http with a port is accepted.
    for (const char* ok : {"https://quilby.id/bantuan", "http://localhost:8080/",
                           "HTTPS://Quilby.ID", "mailto:support@quilby.id", "tel:+62211234567"}) {
        EXPECT_TRUE(checked_open_address(ok).has_value()) << ok;
    }
    for (const char* bad :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "smb://server/share",
          "https://", "mailto:", "https://a b.c", "https://x.y/\n", "quilby://localhost/index.html",
          "x-scheme-handler:foo", ""}) {
        EXPECT_FALSE(checked_open_address(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace quilby::framework::plugins
