/*
 * Pins write_backup's exact text for one metadata record, and checks that read_backup takes back a
 * large written file unchanged. The empty case fixes the inline [] form with no final line break.
 * The escape case fixes two-space indenting, which control characters get escaped, that byte 0x7f
 * and non-ASCII text pass through raw, and that empty optionals become null. The large case writes
 * 20,000 intervals, three with 5 MiB titles, and reads them back with a 6 MiB limit.
 */
#include "backup/backup_file.hpp"

#include <gtest/gtest.h>

#include "backup/backup_reader.hpp"

#include <string>
#include <vector>

namespace quorlane::backup {
namespace {

BackupMetadata metadata(std::uint64_t total) {
  // In order: version 2, app version, exported_at, device, platform and the interval count,
  // matching the metadata lines of the expected texts.
  return BackupMetadata{2, "2.5.5", 1773144000000, "box", "linux", total};
}

TEST(BackupFileTest, EmptyListIsWrittenInlineWithoutTrailingLineBreak) {
  EXPECT_EQ(write_backup(metadata(0), {}),
            "{\n"
            "  \"metadata\": {\n"
            "    \"version\": 2,\n"
            "    \"app_version\": \"2.5.5\",\n"
            "    \"exported_at\": 1773144000000,\n"
            "    \"export_device\": \"box\",\n"
            "    \"export_platform\": \"linux\",\n"
            "    \"total_intervals\": 0\n"
            "  },\n"
            "  \"intervals\": []\n"
            "}");
}

TEST(BackupFileTest, IntervalsAreIndentedWithMinimalEscapesAndRawUtf8) {
  // A negative start and the largest 32-bit monitor count show that numbers are written in full.
  // The title mixes every short escape, two low control bytes, DEL and multi-byte text.
  db::ActivityInterval first{3,
                             -1500,
                             2000,
                             3,
                             "linux",
                             "box",
                             "code",
                             "Code",
                             "a\"b\\c\b\f\n\r\t\x01\x1f\x7f /é日本",
                             "github.com",
                             "Core Work",
                             "maximized",
                             4294967295u,
                             "idle_timeout",
                             true};
  // The copy drops its id and site domain to show that both are written as null.
  db::ActivityInterval second = first;
  second.id.reset();
  second.site_domain.reset();
  second.window_title = "Tiếng Việt";
  second.is_idle = false;
  const std::vector<db::ActivityInterval> intervals{first, second};
  EXPECT_EQ(write_backup(metadata(2), intervals),
            "{\n"
            "  \"metadata\": {\n"
            "    \"version\": 2,\n"
            "    \"app_version\": \"2.5.5\",\n"
            "    \"exported_at\": 1773144000000,\n"
            "    \"export_device\": \"box\",\n"
            "    \"export_platform\": \"linux\",\n"
            "    \"total_intervals\": 2\n"
            "  },\n"
            "  \"intervals\": [\n"
            "    {\n"
            "      \"id\": 3,\n"
            "      \"start_time\": -1500,\n"
            "      \"end_time\": 2000,\n"
            "      \"duration_seconds\": 3,\n"
            "      \"os_platform\": \"linux\",\n"
            "      \"device_name\": \"box\",\n"
            "      \"process_name\": \"code\",\n"
            "      \"app_name\": \"Code\",\n"
            "      \"window_title\": \"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f\x7f /é日本\",\n"
            "      \"site_domain\": \"github.com\",\n"
            "      \"category\": \"Core Work\",\n"
            "      \"window_state\": \"maximized\",\n"
            "      \"monitor_count\": 4294967295,\n"
            "      \"end_reason\": \"idle_timeout\",\n"
            "      \"is_idle\": true\n"
            "    },\n"
            "    {\n"
            "      \"id\": null,\n"
            "      \"start_time\": -1500,\n"
            "      \"end_time\": 2000,\n"
            "      \"duration_seconds\": 3,\n"
            "      \"os_platform\": \"linux\",\n"
            "      \"device_name\": \"box\",\n"
            "      \"process_name\": \"code\",\n"
            "      \"app_name\": \"Code\",\n"
            "      \"window_title\": \"Tiếng Việt\",\n"
            "      \"site_domain\": null,\n"
            "      \"category\": \"Core Work\",\n"
            "      \"window_state\": \"maximized\",\n"
            "      \"monitor_count\": 4294967295,\n"
            "      \"end_reason\": \"idle_timeout\",\n"
            "      \"is_idle\": false\n"
            "    }\n"
            "  ]\n"
            "}");
}

// A file far larger than the writer's pieces of memory, with titles longer than one of them, reads
// back as exactly the intervals written.
TEST(BackupFileTest, LargeFilesReadBackAsWritten) {
  std::vector<db::ActivityInterval> intervals;
  for (std::int64_t i = 0; i < 20'000; ++i) {
    db::ActivityInterval interval{
        i + 1, i * 1000,     i * 1000 + 900, 0,        "linux", "box",        "code", "Code",
        "",    std::nullopt, "Development",  "normal", 1,       "app_switch", false};
    interval.window_title = "title " + std::to_string(i) + " \"q\" \u00e9";
    // For i below 20,000 this picks 3, 7003 and 14003, each given a 5 MiB title of a single
    // letter, longer than one of the writer's pieces.
    if (i % 7'000 == 3)
      interval.window_title = std::string(std::size_t{5} << 20U, static_cast<char>('a' + i % 26));
    intervals.push_back(std::move(interval));
  }
  const std::string file = write_backup(metadata(intervals.size()), intervals);
  // The three long titles alone come to 15 MiB, so the whole file must exceed it.
  ASSERT_GT(file.size(), std::size_t{15} << 20U);
  // Titles longer than the reader takes by default, which its caller may allow.
  const auto read = read_backup(file, "box", std::size_t{6} << 20U);
  ASSERT_TRUE(read) << read.error();
  // Compares every field, ids included, in order.
  EXPECT_TRUE(*read == intervals);
}

}  // namespace
}  // namespace quorlane::backup
