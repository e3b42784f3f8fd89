#include "backup/backup_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backup/backup_file.hpp"

namespace quorlane::backup {
namespace {

constexpr std::string_view kReader = "reader-pc";

// An interval object in writer order; `extra` (members with a trailing comma) goes in after the
// opening brace, and members named in `drop` are left out.
std::string interval(std::string_view extra = "", std::vector<std::string_view> drop = {}) {
  const std::vector<std::pair<std::string_view, std::string_view>> members = {
      {"id", "7"},
      {"start_time", "1000"},
      {"end_time", "61000"},
      {"duration_seconds", "60"},
      {"os_platform", R"("linux")"},
      {"device_name", R"("box")"},
      {"process_name", R"("code")"},
      {"app_name", R"("Code")"},
      {"window_title", R"("main.cpp")"},
      {"site_domain", "null"},
      {"category", R"("Core Work")"},
      {"window_state", R"("normal")"},
      {"monitor_count", "2"},
      {"end_reason", R"("app_switch")"},
      {"is_idle", "false"},
  };
  std::string out = "{";
  out += extra;
  bool first = true;
  for (const auto& [name, value] : members) {
    if (std::find(drop.begin(), drop.end(), name) != drop.end()) continue;
    if (!first) out += ",";
    first = false;
    out += "\"" + std::string(name) + "\":" + std::string(value);
  }
  return out + "}";
}

std::string metadata(std::string_view version = "2", std::string_view extra = "") {
  return std::string(R"({"version":)") + std::string(version) + std::string(extra) +
         R"(,"app_version":"2.5.5","exported_at":5,"export_device":"box",)"
         R"("export_platform":"linux","total_intervals":1})";
}

std::string backup(std::string_view intervals, std::string_view meta = "") {
  return R"({"metadata":)" + (meta.empty() ? metadata() : std::string(meta)) + R"(,"intervals":[)" +
         std::string(intervals) + "]}";
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Objects nested `depth` deep, each under the member "a".
std::string nested_objects(std::size_t depth) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += R"({"a":)";
  return out + "1" + std::string(depth, '}');
}

db::ActivityInterval expected_interval() {
  return {7,          1000,         61000,       60,       "linux", "box",        "code", "Code",
          "main.cpp", std::nullopt, "Core Work", "normal", 2,       "app_switch", false};
}

// The intervals of `text` read from a stream, as a restore reads its download.
Result<std::vector<db::ActivityInterval>> read_streamed(const std::string& text) {
  std::istringstream in(text);
  std::vector<db::ActivityInterval> intervals;
  auto read = read_backup_each(in, kReader, [&](db::ActivityInterval&& interval) {
    intervals.push_back(std::move(interval));
    return true;
  });
  if (!read) return fail(std::move(read.error()));
  return intervals;
}

TEST(BackupReaderTest, AcceptsBothFormsAndTheirLatitudes) {
  db::ActivityInterval defaults = expected_interval();
  defaults.id.reset();
  defaults.os_platform = "windows";
  defaults.device_name = std::string(kReader);
  defaults.window_state = "normal";
  defaults.monitor_count = 1;
  defaults.end_reason = "app_switch";
  db::ActivityInterval reordered = expected_interval();
  reordered.is_idle = true;
  db::ActivityInterval big = expected_interval();
  big.start_time = INT64_MIN;
  big.end_time = INT64_MAX;
  big.monitor_count = 4294967295u;
  db::ActivityInterval spaced = expected_interval();
  spaced.window_title = "a  \t\\";
  spaced.app_name = "\"  ";

  struct Case {
    const char* label;
    std::string text;
    std::vector<db::ActivityInterval> expected;
  };
  const Case cases[] = {
      {"empty bare list", "[]", {}},
      {"blanks around", " \t\r\n[] \n", {}},
      {"bare list", "[" + interval() + "]", {expected_interval()}},
      {"backup object", backup(interval()), {expected_interval()}},
      {"empty intervals", backup(""), {}},
      {"intervals first, version 99, wrong total",
       R"({"intervals":[)" + interval() + R"(],"metadata":)" + metadata("99") + "}",
       {expected_interval()}},
      {"unknown members anywhere, nested",
       R"({"x":{"a":[1,{"b":null}],"c":"d"},"metadata":)" +
           metadata("1", R"(,"note":[[{"k":true}]])") + R"(,"intervals":[)" +
           interval(R"("extra":{"deep":[[[[1.5e300]]]]},"extra":2,)") + "]}",
       {expected_interval()}},
      {"defaults for absent members",
       "[" +
           interval("", {"id", "os_platform", "device_name", "window_state", "monitor_count",
                         "end_reason", "site_domain"}) +
           "]",
       {defaults}},
      {"members in reverse order",
       R"([{"is_idle":true,"end_reason":"app_switch","monitor_count":2,"window_state":"normal",)"
       R"("category":"Core Work","window_title":"main.cpp","app_name":"Code",)"
       R"("process_name":"code","device_name":"box","os_platform":"linux",)"
       R"("duration_seconds":60,"end_time":61000,"start_time":1000,"id":7}])",
       {reordered}},
      {"runs of blanks between tokens, kept inside strings",
       "\n\t [ \r\n " +
           interval(R"("window_title" :  "a  \t\\" , "app_name":"\"  ",)",
                    {"window_title", "app_name"}) +
           "    \n  ]  \r\n\t  ",
       {spaced}},
      {"integer limits",
       "[" +
           interval(R"("start_time":-9223372036854775808,"end_time":9223372036854775807,)"
                    R"("monitor_count":4294967295,)",
                    {"start_time", "end_time", "monitor_count"}) +
           "]",
       {big}},
      {"100,000-deep nesting in skipped members of an interval, the metadata and the payload",
       R"({"x":)" + nested_objects(100'000) + R"(,"metadata":)" +
           metadata("1", R"(,"note":)" + nested(100'000)) + R"(,"intervals":[)" +
           interval(R"("skip":)" + nested(100'000) + ",") + "]}",
       {expected_interval()}},
  };
  for (const Case& c : cases) {
    auto read = read_backup(c.text, kReader);
    ASSERT_TRUE(read.has_value()) << c.label << ": " << read.error();
    EXPECT_EQ(*read, c.expected) << c.label;
    auto streamed = read_streamed(c.text);
    ASSERT_TRUE(streamed.has_value()) << c.label << " (stream): " << streamed.error();
    EXPECT_EQ(*streamed, c.expected) << c.label << " (stream)";
  }
}

TEST(BackupReaderTest, RejectsTheWholeTextForAnyFault) {
  const std::string good = interval();
  const std::string with_start = R"("start_time":)";
  auto member = [&](std::string_view name, std::string_view value) {
    return "[" + interval("\"" + std::string(name) + "\":" + std::string(value) + ",", {name}) +
           "]";
  };
  struct Case {
    const char* label;
    std::string text;
  };
  const Case cases[] = {
      {"empty text", ""},
      {"not JSON", "backup"},
      {"a scalar", "42"},
      {"trailing garbage", backup(good) + " x"},
      {"a second backup after a NUL byte", backup(good) + std::string(1, '\0') + backup(good)},
      {"a NUL byte after the value", backup(good) + std::string(1, '\0')},
      {"a NUL byte between intervals", "[" + good + std::string(1, '\0') + "," + good + "]"},
      {"a NUL byte inside a string", member("window_title", std::string("\"a\0b\"", 5))},
      {"a NUL byte after blanks after the value", backup(good) + "   \n" + std::string(1, '\0')},
      {"blanks inside a number", member("start_time", "10   00")},
      {"blanks inside a literal", member("is_idle", "tr  ue")},
      {"two values", "[] []"},
      {"byte-order mark", "\xEF\xBB\xBF[]"},
      {"ill-formed UTF-8", "[" + interval(R"("window_title":"\xC3\x28",)", {"window_title"}) + "]"},
      {"no intervals member", R"({"metadata":)" + metadata() + "}"},
      {"no metadata member", R"({"intervals":[]})"},
      {"duplicated metadata",
       R"({"metadata":)" + metadata() + R"(,"metadata":)" + metadata() + R"(,"intervals":[]})"},
      {"duplicated intervals",
       R"({"metadata":)" + metadata() + R"(,"intervals":[],"intervals":[]})"},
      {"metadata member missing", backup(good, R"({"version":2})")},
      {"metadata member duplicated", backup(good, metadata("2", R"(,"version":2)"))},
      {"metadata version negative", backup(good, metadata("-1"))},
      {"metadata version as text", backup(good, metadata(R"("2")"))},
      {"metadata version fraction", backup(good, metadata("2.0"))},
      {"metadata as a list", backup(good, R"([2,"2.5.5",5,"box","linux",1])")},
      {"intervals as an object", R"({"metadata":)" + metadata() + R"(,"intervals":{}})"},
      {"an element that is no object", "[" + good + ",1]"},
      {"an interval as a list", "[[7,1000,61000,60]]"},
      {"missing device name is fine but null is not", member("device_name", "null")},
      {"null window_state", member("window_state", "null")},
      {"null monitor_count", member("monitor_count", "null")},
      {"null start_time", member("start_time", "null")},
      {"missing is_idle", "[" + interval("", {"is_idle"}) + "]"},
      {"missing start_time", "[" + interval("", {"start_time"}) + "]"},
      {"missing window_title", "[" + interval("", {"window_title"}) + "]"},
      {"monitor_count -1", member("monitor_count", "-1")},
      {"monitor_count 4294967296", member("monitor_count", "4294967296")},
      {"start_time with exponent", member("start_time", "1.5e12")},
      {"whole start_time as float", member("start_time", "1000.0")},
      {"start_time past i64", member("start_time", "9223372036854775808")},
      {"id past i64", member("id", "18446744073709551615")},
      {"is_idle 0", member("is_idle", "0")},
      {"is_idle as text", member("is_idle", R"("false")")},
      {"category as number", member("category", "3")},
      {"site_domain as object", member("site_domain", "{}")},
      {"duplicated interval member", "[" + interval(with_start + "5,") + "]"},
      {"one bad interval among good ones", "[" + good + "," + member("is_idle", "1").substr(1)},
      {"100,000-deep nesting in a skipped member", R"([{"skip":)" + nested(100'000) + "}]"},
      {"100,000-deep nesting at the top", nested_objects(100'000)},
      {"a known member holding deep nesting", member("start_time", nested(100'000))},
      {"metadata holding deep nesting", backup(good, nested(100'000))},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read_backup(c.text, kReader).has_value()) << c.label;
    EXPECT_FALSE(read_streamed(c.text).has_value()) << c.label << " (stream)";
  }
}

// Random damage to valid files: the reader never crashes, leaks or trips a sanitizer, and what it
// accepts it reads the same way again once written out.
TEST(BackupReaderTest, SurvivesRandomDamageToValidFiles) {
  db::ActivityInterval a = expected_interval();
  a.window_title = "Tiếng Việt \"quoted\" \\ \t";
  a.site_domain = "example.com";
  db::ActivityInterval b = expected_interval();
  b.id.reset();
  b.is_idle = true;
  const std::vector<db::ActivityInterval> intervals{a, b};
  const std::string seeds[] = {
      write_backup(BackupMetadata{2, "2.5.5", 5, "box", "linux", 2}, intervals),
      "[" + interval() + "," + interval(R"("x":[{"y":[]}],)") + "]",
  };
  constexpr std::string_view kTokens[] = {"{",   "}",    "[",    "]",       ",", ":",
                                          "\"",  "\\",   "null", "true",    "0", "-",
                                          "1e5", "\xFF", "\xC3", "\"id\":1"};
  std::mt19937 random(20261214);
  int accepted = 0;
  for (int round = 0; round < 10'000; ++round) {
    std::string text = seeds[round % 2];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          text.erase(at, 1 + random() % 16);
          break;
        case 2:
          text.insert(at, kTokens[random() % std::size(kTokens)]);
          break;
        default:
          text.insert(at, text.substr(at, random() % 64));
          break;
      }
    }
    auto read = read_backup(text, kReader);
    if (!read) continue;
    ++accepted;
    const std::string again = write_backup(BackupMetadata{}, *read);
    auto reread = read_backup(again, kReader);
    ASSERT_TRUE(reread.has_value()) << text;
    EXPECT_EQ(*reread, *read) << text;
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace quorlane::backup
