// End-to-end tests of the harness's HTTP transport with request bodies as large as the page sends:
// a backup file of up to 64 MiB, whole or as one piece, written as a JSON string.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_file.hpp"
#include "harness_process.hpp"
#include "http_harness.hpp"
#include "support/test_support.hpp"

namespace quorlane::harness {
namespace {

constexpr std::size_t kFileBytes = std::size_t{20} << 20U;
// 2026-03-09 00:00:00 UTC, the day before kStart.
constexpr std::int64_t kDayBefore = 1773014400000;

// A backup of at least kFileBytes, every interval on the day before kStart (5 s each, one every
// 9 s) with a title of 20,000 bytes that JSON escapes in many places: few rows, so that the import
// itself stays short.
std::pair<std::string, std::size_t> twenty_mib_backup() {
  std::string title = "Tiếng Việt \"quoted\" \\ \t ";
  while (title.size() < 20'000) title += title;
  auto interval = [&](std::size_t i) {
    const std::int64_t start = kDayBefore + static_cast<std::int64_t>(i) * 9'000;
    return db::ActivityInterval{
        std::nullopt, start,        start + 5'000, 5,        "linux", "box",        "code", "Code",
        title,        std::nullopt, "Core Work",   "normal", 1,       "app_switch", false};
  };
  const backup::BackupMetadata metadata{2, "2.5.5", kStart, "box", "linux", 0};
  const std::size_t one = backup::write_backup(metadata, std::vector{interval(0)}).size();
  const std::size_t count = kFileBytes / (one - 400) + 1;
  std::vector<db::ActivityInterval> intervals;
  intervals.reserve(count);
  for (std::size_t i = 0; i < count; ++i) intervals.push_back(interval(i));
  return {backup::write_backup(metadata, intervals), count};
}

// The harness's HTTP transport refused bodies over 10 MiB with an empty 413, so a browser test
// could not import a real backup file through it. A 20 MiB file goes whole through
// import_backup_data, as the page sends every file up to 64 MiB.
TEST(HarnessHttpTest, ImportsATwentyMibFileAsThePageSendsIt) {
  testing::TempDir dir;
  HttpHarness harness(dir.path());
  const auto [text, count] = twenty_mib_backup();
  ASSERT_GE(text.size(), kFileBytes);
  ASSERT_LT(count * 9'000, std::size_t{86'400'000}) << "every interval on one day";
  const std::string answer =
      post(harness.port, "import_backup_data", nlohmann::json{{"jsonContent", text}}.dump());
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);
  const std::string n = std::to_string(count);
  EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"ok\":{\"total_records\":" + n + ",\"imported_count\":" +
                               n + ",\"skipped_duplicates\":0,\"days_recalculated\":1}}"))
      << answer;
}

// A body larger than any the page sends (64 MiB with every byte escaped in six, and its envelope)
// is refused without being kept, with an answer the page reads as an error like any other. The
// answer comes once the server has passed over what the client sends: here nothing more, so at
// the server's read time-out.
TEST(HarnessHttpTest, ABodyLargerThanThePageSendsIsRefusedWithAJsonError) {
  constexpr std::size_t kLargestPageBody = 6 * (std::size_t{64} << 20U) + (std::size_t{64} << 10U);
  testing::TempDir dir;
  HttpHarness harness(dir.path());
  RawConnection connection(harness.port);
  connection.send(
      "POST /ipc/import_backup_data HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(harness.port) +
      "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
      std::to_string(kLargestPageBody + 1) + "\r\n\r\n{\"jsonContent\":\"");
  const std::string answer = connection.read_to_end();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  EXPECT_NE(answer.find("Content-Type: application/json"), std::string::npos) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"err\":\"the request body is larger than " +
                               std::to_string(kLargestPageBody) + " bytes\"}"))
      << answer;
  EXPECT_TRUE(post(harness.port, "get_settings", "{}").starts_with("HTTP/1.1 200"));
}

}  // namespace
}  // namespace quorlane::harness
