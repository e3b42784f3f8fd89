/*
 * Checks the CSV export. local_rfc3339 writes an instant as local time with its offset, and
 * build_csv_export writes the header and then one line per stored row in start order. Each text
 * sits between double quotes, with inner quotes doubled. Rows whose start cannot be read are left
 * out, an empty table gives the header alone, and a large export arrives whole.
 */
#include "reports/csv_export.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

TEST(CsvExportTest, WritesLocalTimesWithTheirOffsets) {
  struct Case {
    const char* tz;
    std::int64_t utc;
    const char* expected;
  };
  // Milliseconds appear only when not zero, and offsets can include half hours. Berlin's clock
  // change jumps from 01:59:59+01:00 to 03:00:00+02:00, -1 is the last millisecond of 1969, and
  // INT64_MAX and year 1 give an empty text.
  const std::vector<Case> cases = {
      {"Asia/Ho_Chi_Minh", 1'700'000'000'123, "2023-11-15T05:13:20.123+07:00"},
      {"UTC", utc_ms(2024, 3, 1, 9, 30, 15), "2024-03-01T09:30:15+00:00"},
      {"UTC", utc_ms(2024, 3, 1, 9, 30, 15, 250), "2024-03-01T09:30:15.250+00:00"},
      {"America/St_Johns", utc_ms(2024, 1, 15, 12, 0), "2024-01-15T08:30:00-03:30"},
      // Berlin sets its clock forward at 01:00 UTC on 2026-03-29.
      {"Europe/Berlin", utc_ms(2026, 3, 29, 0, 59, 59), "2026-03-29T01:59:59+01:00"},
      {"Europe/Berlin", utc_ms(2026, 3, 29, 1, 0, 0), "2026-03-29T03:00:00+02:00"},
      {"UTC", -1, "1969-12-31T23:59:59.999+00:00"},
      {"UTC", INT64_MAX, ""},
      {"UTC", utc_ms(1, 1, 1, 0, 0), ""},
  };
  for (const auto& c : cases) {
    // Each case sets its own zone for the duration of the call.
    testing::ScopedTimeZone tz(c.tz);
    EXPECT_EQ(local_rfc3339(c.utc), c.expected) << c.tz << " " << c.utc;
  }
}

TEST(CsvExportTest, ExportsEveryRowInStartOrderWithQuotedTexts) {
  ReportFixture f("Asia/Ho_Chi_Minh");
  const std::int64_t t0 = 1'700'000'000'123;  // 2023-11-15 05:13:20.123 local
  // Chrome starts a minute after t0 and ends at 05:15:20.250; its title's leading equals sign and
  // newline are written as they stand.
  TestRow chrome = active(t0 + 60'000, 60, "Google Chrome", "Core Work", "github.com");
  chrome.end_time = t0 + 120'127;
  chrome.device_name = "";
  chrome.window_title = "=SUM(A1)\nline2";
  chrome.process_name = "chrome.exe";
  f.insert(chrome);
  f.insert(idle(t0 + 120'127, 60));
  // Stored last but starting first, this row is the first line though its id is 3. It ends at t0 +
  // 59.877 s, an even second, so its end has no millisecond part.
  TestRow code = active(t0, 59, "VS Code", "Development");
  code.end_time = t0 + 59'877;
  code.window_title = "main.cpp - \"quorlane\", draft";
  code.process_name = "Code.exe";
  f.insert(code);
  // A start time stored as a real number cannot be read and is left out.
  f.store().exec(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) VALUES (1.5, 2000, 1, 'p', 'a', 't', 'c')");

  // The row with start 1.5 would be id 4 and does not appear.
  const auto csv = build_csv_export(f.db());
  ASSERT_TRUE(csv.has_value()) << csv.error();
  EXPECT_EQ(*csv,
            "id,start_time_iso,end_time_iso,duration_seconds,process_name,app_name,window_title,"
            "site_domain,category,is_idle\n"
            "3,\"2023-11-15T05:13:20.123+07:00\",\"2023-11-15T05:14:20+07:00\",59,\"Code.exe\","
            "\"VS Code\",\"main.cpp - \"\"quorlane\"\", draft\",\"\",\"Development\",0\n"
            "1,\"2023-11-15T05:14:20.123+07:00\",\"2023-11-15T05:15:20.250+07:00\",60,"
            "\"chrome.exe\",\"Google Chrome\",\"=SUM(A1)\nline2\",\"github.com\",\"Core Work\",0\n"
            "2,\"2023-11-15T05:15:20.250+07:00\",\"2023-11-15T05:16:20.250+07:00\",60,\"idle\","
            "\"Away / Idle\",\"No user input detected\",\"\",\"Idle\",1\n");
}

// An export of several megabytes, held in many chunks on its way, still has every line once, in
// start order (here the reverse of the ids), each whole.
TEST(CsvExportTest, LargeExportsKeepEveryLineWhole) {
  ReportFixture f;
  constexpr int kRows = 20'000;
  // Row i starts at (20001 - i) minutes plus i % 1000 ms, so ids run backwards in start order;
  // each title is i, a quoted q and 300 x's.
  f.store().exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) SELECT (20001 - i) * 60000 + i % 1000, "
      "(20001 - i) * 60000 + 59000, 59, 'p', 'a', i || ' \"q\" ' || "
      "replace(hex(zeroblob(150)), '0', 'x'), 'c' FROM n");

  std::string expected(kCsvHeader);
  const std::string filler(300, 'x');
  for (int id = kRows; id >= 1; --id) {
    const std::int64_t start = std::int64_t{kRows + 1 - id} * 60'000;
    expected += std::to_string(id) + R"(,")" + local_rfc3339(start + id % 1000) + R"(",")" +
                local_rfc3339(start + 59'000) + R"(",59,"p","a",")" + std::to_string(id) +
                R"( ""q"" )" + filler + R"(","","c",0)" + "\n";
  }
  const auto csv = build_csv_export(f.db());
  ASSERT_TRUE(csv.has_value()) << csv.error();
  // Over 4 MiB, so the output passes through many chunks.
  ASSERT_GT(csv->size(), std::size_t{4} << 20U);
  // Compared with == so that a failure prints the two sizes instead of megabytes of text.
  EXPECT_TRUE(*csv == expected) << "sizes " << csv->size() << " and " << expected.size();
}

TEST(CsvExportTest, EmptyTableGivesTheHeaderAlone) {
  ReportFixture f;
  EXPECT_EQ(build_csv_export(f.db()), std::string(kCsvHeader));
}

// Only double quotes are doubled; every other character, control ones and backslashes included,
// is written as it stands, whatever the stored texts hold.
TEST(CsvExportTest, StoredTextsAreWrittenAsTheyStand) {
  ReportFixture f("Europe/Berlin");
  const std::int64_t t0 = utc_ms(2024, 7, 1, 10, 0);
  // The app, category, site and process texts hold quotes and commas. The title adds control
  // characters, a backslash, DEL, non-ASCII text, an emoji and a pair of quotes.
  TestRow tricky = active(t0, 60, "App \"Q\"", "Core, Work", "x\"y.com");
  tricky.process_name = "p,\"q\"";
  tricky.window_title =
      "a \"b\", c\nd\re\tf\x01g\x1fh\\i\x7f Ti\u1ebfng Vi\u1ec7t \u65e5\u672c \U0001F600 \"\"";
  f.insert(tricky);
  for (const char* title : {"", "\"", "\\", "\n", "\b\f", "trailing \\\"", "plain"}) {
    TestRow row = active(t0 + 60'000, 1, "A", "B");
    row.window_title = title;
    f.insert(row);
  }

  const auto csv = build_csv_export(f.db());
  ASSERT_TRUE(csv.has_value()) << csv.error();
  // Row 1's newlines inside quotes are never followed by "2,", so the first "\n2," marks the end
  // of row 1.
  const std::size_t second_line = csv->find("\n2,") + 1;
  EXPECT_EQ(csv->substr(kCsvHeader.size(), second_line - kCsvHeader.size()),
            "1,\"2024-07-01T12:00:00+02:00\",\"2024-07-01T12:01:00+02:00\",60,\"p,\"\"q\"\"\","
            "\"App \"\"Q\"\"\",\"a \"\"b\"\", c\nd\re\tf\x01g\x1fh\\i\x7f Ti\u1ebfng Vi\u1ec7t "
            "\u65e5\u672c \U0001F600 \"\"\"\"\",\"x\"\"y.com\",\"Core, Work\",0\n");
  // The empty title is not searched for, as ,"", also matches the empty site column; the lone
  // quote appears doubled as """".
  for (const char* title : {"\"\"", "\\", "\n", "\b\f", R"(trailing \"")", "plain"}) {
    EXPECT_NE(csv->find(std::string(",\"") + title + "\","), std::string::npos) << title;
  }
}

}  // namespace
}  // namespace quorlane::reports
