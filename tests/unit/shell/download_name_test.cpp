#include "shell/download_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorlane::shell {
namespace {

TEST(DownloadNameTest, SuggestedNamesBecomeOneSafeBaseName) {
  struct Case {
    std::string suggested;
    std::string expected;
  };
  const std::string long_stem(300, 'a');
  const std::string long_accented = std::string(199, 'b') + "\xC3\xA9\xC3\xA9.csv";
  const Case cases[] = {
      {"quorlane-export-2024-03-05.csv", "quorlane-export-2024-03-05.csv"},
      {"Báo cáo tuần.csv", "Báo cáo tuần.csv"},
      // No way out of the folder, whatever separators the page uses.
      {"../../.ssh/authorized_keys", "authorized_keys"},
      {"/etc/passwd", "passwd"},
      {R"(..\..\Windows\evil.csv)", "evil.csv"},
      {"reports/", "download"},
      {"..", "download"},
      {".", "download"},
      {"...", "download"},
      // Never a hidden file, never a name that ends in dots or blanks.
      {".bashrc", "bashrc"},
      {" . .profile", "profile"},
      {"report.csv. . ", "report.csv"},
      // Control characters (C0, DEL, C1) are dropped; ill-formed bytes become U+FFFD.
      {"re\x01port\n.csv", "report.csv"},
      {"a\x7f"
       "b\xC2\x85"
       "c.csv",
       "abc.csv"},
      {"bad\xFF.csv", "bad\xEF\xBF\xBD.csv"},
      {std::string("nul\0byte.csv", 12), "nulbyte.csv"},
      {"", "download"},
      {"\t\r\n", "download"},
      // Long names are cut on a character boundary and keep their short extension.
      {long_stem + ".csv", std::string(196, 'a') + ".csv"},
      {long_stem, std::string(200, 'a')},
      {long_stem + "." + std::string(40, 'x'), std::string(200, 'a')},
      {long_accented, std::string(196, 'b') + ".csv"},
      {std::string(194, 'c') + "\xC3\xA9\xC3\xA9\xC3\xA9.csv",
       std::string(194, 'c') + "\xC3\xA9.csv"},
  };
  for (const auto& c : cases) {
    const std::string name = sanitize_download_name(c.suggested);
    EXPECT_EQ(name, c.expected) << c.suggested;
    EXPECT_LE(name.size(), kMaxDownloadNameBytes) << c.suggested;
    EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << c.suggested;
    EXPECT_NE(name.front(), '.') << c.suggested;
  }
}

TEST(DownloadNameTest, TakenNamesGetTheirNumberBeforeTheExtension) {
  struct Case {
    const char* name;
    int attempt;
    const char* expected;
  };
  const Case cases[] = {
      {"report.csv", 0, "report.csv"},       {"report.csv", 1, "report (1).csv"},
      {"report.csv", 12, "report (12).csv"}, {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"README", 3, "README (3)"},           {"v1.2 notes.txt", 1, "v1.2 notes (1).txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numbered_download_name(c.name, c.attempt), c.expected) << c.name << " " << c.attempt;
  }
}

}  // namespace
}  // namespace quorlane::shell
