// The opener's scope rule and the xdg-open backend, which must pass the address as one argument
// without a shell in between.
#include "platform/url_opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/fakes/fake_url_opener.hpp"
#include "support/test_support.hpp"

namespace quorlane::platform {
namespace {

TEST(UrlOpenerTest, OnlyTheFourSchemesAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // The scheme is matched without regard to case; http without "//", a leading space and an empty
  // address are refused, and the error repeats the address as given.
  const Case cases[] = {
      {"https://example.com/a?b=c", true},
      {"http://127.0.0.1:8765/", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:someone@example.com", true},
      {"tel:+4930123", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http:example.com", false},
      {"ftp://example.com", false},
      {"", false},
      {" https://example.com", false},
      {"quorlane://app/index.html", false},
  };
  for (const auto& c : cases) {
    FakeUrlOpener opener;
    const auto result = opener.open(c.url);
    EXPECT_EQ(result.has_value(), c.opened) << c.url;
    // A refused address never reaches the backend.
    EXPECT_EQ(opener.opened().size(), c.opened ? 1U : 0U) << c.url;
    if (!c.opened) {
      EXPECT_EQ(result.error(), std::string("Not allowed to open URL: ") + c.url);
    }
  }
}

TEST(UrlOpenerTest, BackendFailureIsReported) {
  FakeUrlOpener opener;
  opener.fail_with("no handler");
  // The backend's error comes back word for word.
  EXPECT_EQ(opener.open("https://example.com").error(), "no handler");
}

// Puts a stand-in xdg-open first on PATH that writes its arguments, one a line, to a file.
class XdgUrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto script = dir_.path() / "xdg-open";
    // The script writes to args.tmp and then renames it to args, so wait_for_arguments never reads
    // a half-written file.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                          << (dir_.path() / "args.tmp") << "\nmv " << (dir_.path() / "args.tmp")
                          << ' ' << (dir_.path() / "args") << '\n';
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    // The temporary folder goes first on PATH so its xdg-open is found before any other; TearDown
    // restores the old value.
    setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  // Polls up to 500 times at 10 ms, about 5 s; when the file never appears the result is empty.
  std::string wait_for_arguments() {
    const auto file = dir_.path() / "args";
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  testing::TempDir dir_;
  std::string old_path_;
};

TEST_F(XdgUrlOpenerTest, AddressReachesXdgOpenAsOneUnchangedArgument) {
  // The address holds a space, a semicolon, a command substitution and quotes. Exactly one line
  // equal to the address, and no "pwned" file in the working directory, show that it passed as one
  // argument that no shell read.
  const std::string url = "https://example.com/?q=a b;$(touch pwned)&x='y'";
  ASSERT_TRUE(make_xdg_url_opener()->open(url));
  EXPECT_EQ(wait_for_arguments(), url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(XdgUrlOpenerTest, RefusedAddressStartsNothing) {
  EXPECT_FALSE(make_xdg_url_opener()->open("file:///etc/passwd"));
  // Gives a started process time to write its arguments; their absence shows that nothing was
  // started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "args"));
}

}  // namespace
}  // namespace quorlane::platform
