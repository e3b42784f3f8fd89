/*
 * Tests the backup reader against JSON text that is either a bare list of intervals or an object
 * holding metadata and intervals. Helpers build one interval object in a fixed member order. Tests
 * can insert members into it or drop them, wrap it with metadata, and build deep nesting or long
 * repeated filler. Nearly every case goes through both read_backup on a whole string and
 * read_backup_each on a stream feeding a callback, and both must agree. The tests cover acceptance
 * and whole-file rejection, skipping of huge unknown members, early refusal of endless numbers and
 * nesting, cutting of long texts, and random damage followed by a write-and-reread round trip.
 */
#include "backup/backup_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "backup/backup_file.hpp"
#include "backup/backup_limits.hpp"
#include "backup/long_texts.hpp"

namespace quorlane::backup {
namespace {

// Device name handed to every read; the defaults case expects it as device_name when the member is
// absent.
constexpr std::string_view kReader = "reader-pc";

// An interval object in writer order; `extra` (members with a trailing comma) goes in after the
// opening brace, and members named in `drop` are left out.
std::string interval(std::string_view extra = "", std::vector<std::string_view> drop = {}) {
  // Values are raw JSON tokens, so texts carry their quotes and site_domain is the literal null;
  // expected_interval() mirrors each one.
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
  // `extra` goes straight after the brace, so it must end with its own comma. For example,
  // `"start_time":5,` with "start_time" in `drop` replaces that member's value.
  out += extra;
  bool first = true;
  for (const auto& [name, value] : members) {
    // Dropping matches on the member name, so a dropped member can be given again through `extra`
    // without appearing twice.
    if (std::find(drop.begin(), drop.end(), name) != drop.end()) continue;
    // The comma goes before every member but the first kept one, so dropping the first member
    // still yields valid JSON.
    if (!first) out += ",";
    first = false;
    out += "\"" + std::string(name) + "\":" + std::string(value);
  }
  return out + "}";
}

// `version` is spliced in raw, so `"2"` tests a text version and `2.0` a fraction. `extra` follows
// it directly and must start with a comma; metadata("2", `,"version":2`) yields a duplicated
// version.
std::string metadata(std::string_view version = "2", std::string_view extra = "") {
  return std::string(R"({"version":)") + std::string(version) + std::string(extra) +
         R"(,"app_version":"2.5.5","exported_at":5,"export_device":"box",)"
         R"("export_platform":"linux","total_intervals":1})";
}

std::string backup(std::string_view intervals, std::string_view meta = "") {
  // An empty `meta` selects the default metadata(), so a test cannot pass an empty metadata text
  // this way.
  return R"({"metadata":)" + (meta.empty() ? metadata() : std::string(meta)) + R"(,"intervals":[)" +
         std::string(intervals) + "]}";
}

// nested(3) is "[[[]]]": `depth` lists, each inside the last.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Objects nested `depth` deep, each under the member "a".
std::string nested_objects(std::size_t depth) {
  std::string out;
  // nested_objects(2) builds `{"a":{"a":1}}`, so each level costs five bytes before the value.
  for (std::size_t i = 0; i < depth; ++i) out += R"({"a":)";
  return out + "1" + std::string(depth, '}');
}

std::string repeated(std::string_view unit, std::size_t count) {
  std::string out;
  out.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// Field by field the same values as interval(); the JSON null of site_domain reads as
// std::nullopt.
db::ActivityInterval expected_interval() {
  return {7,          1000,         61000,       60,       "linux", "box",        "code", "Code",
          "main.cpp", std::nullopt, "Core Work", "normal", 2,       "app_switch", false};
}

// The intervals of `text` read from a stream, as a restore reads its download.
Result<std::vector<db::ActivityInterval>> read_streamed(const std::string& text) {
  std::istringstream in(text);
  std::vector<db::ActivityInterval> intervals;
  // The callback returns true to keep reading and moves each interval into the vector.
  auto read = read_backup_each(in, kReader, [&](db::ActivityInterval&& interval) {
    intervals.push_back(std::move(interval));
    return true;
  });
  // A failure passes the reader's error through, so the caller sees no partial list.
  if (!read) return fail(std::move(read.error()));
  return intervals;
}

// Each case is read both whole and streamed, and each way must give exactly the expected
// intervals.
TEST(BackupReaderTest, AcceptsBothFormsAndTheirLatitudes) {
  db::ActivityInterval defaults = expected_interval();
  // Expected values when id, os_platform, device_name, window_state, monitor_count, end_reason and
  // site_domain are absent: no id, "windows", the reader's own device name, and the values
  // interval() already writes for the rest.
  defaults.id.reset();
  defaults.os_platform = "windows";
  defaults.device_name = std::string(kReader);
  defaults.window_state = "normal";
  defaults.monitor_count = 1;
  defaults.end_reason = "app_switch";
  db::ActivityInterval reordered = expected_interval();
  reordered.is_idle = true;
  db::ActivityInterval big = expected_interval();
  // Extreme values that must survive reading unchanged; 4294967295 is the largest value the
  // monitor_count case accepts.
  big.start_time = INT64_MIN;
  big.end_time = INT64_MAX;
  big.monitor_count = 4294967295u;
  db::ActivityInterval zeros = expected_interval();
  zeros.start_time = 0;
  zeros.monitor_count = 0;
  db::ActivityInterval escaped = expected_interval();
  // The bytes the escape case should decode to, with its surrogate pair joined into one character.
  escaped.window_title = "\xC3\xA9\xF0\x9F\x98\x80/\b\"";
  db::ActivityInterval spaced = expected_interval();
  // Blanks, a tab and a backslash inside texts are kept as written, while blanks between tokens
  // are dropped.
  spaced.window_title = "a  \t\\";
  spaced.app_name = "\"  ";

  struct Case {
    const char* label;
    std::string text;
    std::vector<db::ActivityInterval> expected;
  };
  // The cases show that top-level member order is free, that version and total_intervals are not
  // checked against the content, that a repeated unknown member is allowed, and that -0 is
  // accepted even for unsigned members.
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
      {"escapes, a surrogate pair among them",
       "[" + interval(R"("window_title":"\u00e9\ud83d\uDE00\/\b\"",)", {"window_title"}) + "]",
       {escaped}},
      {"integer limits",
       "[" +
           interval(R"("start_time":-9223372036854775808,"end_time":9223372036854775807,)"
                    R"("monitor_count":4294967295,)",
                    {"start_time", "end_time", "monitor_count"}) +
           "]",
       {big}},
      {"minus zero wherever zero fits, unsigned members included",
       backup(interval(R"("start_time":-0,"monitor_count":-0,)", {"start_time", "monitor_count"}),
              R"({"version":-0,"app_version":"2.5.5","exported_at":-0,"export_device":"box",)"
              R"("export_platform":"linux","total_intervals":-0})"),
       {zeros}},
      {"100,000-deep nesting in skipped members of an interval, the metadata and the payload",
       R"({"x":)" + nested_objects(100'000) + R"(,"metadata":)" +
           metadata("1", R"(,"note":)" + nested(100'000)) + R"(,"intervals":[)" +
           interval(R"("skip":)" + nested(100'000) + ",") + "]}",
       {expected_interval()}},
  };
  // ASSERT stops at the first failing read, so the comparison never dereferences an error.
  for (const Case& c : cases) {
    auto read = read_backup(c.text, kReader);
    ASSERT_TRUE(read.has_value()) << c.label << ": " << read.error();
    EXPECT_EQ(*read, c.expected) << c.label;
    auto streamed = read_streamed(c.text);
    ASSERT_TRUE(streamed.has_value()) << c.label << " (stream): " << streamed.error();
    EXPECT_EQ(*streamed, c.expected) << c.label << " (stream)";
  }
}

// Any single fault, anywhere, must make both entry points return an error rather than a partial
// result.
TEST(BackupReaderTest, RejectsTheWholeTextForAnyFault) {
  const std::string good = interval();
  const std::string with_start = R"("start_time":)";
  // Replaces the value of one member: the member is dropped from the template and written again
  // with `value`, so it appears exactly once.
  auto member = [&](std::string_view name, std::string_view value) {
    return "[" + interval("\"" + std::string(name) + "\":" + std::string(value) + ",", {name}) +
           "]";
  };
  struct Case {
    const char* label;
    std::string text;
  };
  // Among these cases, a NUL byte is refused even after trailing blanks, and a repeated known
  // member is refused although a repeated unknown one is accepted. A null is refused for members
  // whose absence is allowed. "one bad interval" strips the leading bracket from member() to
  // append a second element.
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
      {"a trailing comma", "[" + good + ",]"},
      {"a bracket closing a brace", R"({"metadata":)" + metadata() + R"(,"intervals":[]])"},
      {"a member without a colon", R"({"metadata" )" + metadata() + R"(,"intervals":[]})"},
      {"a number with a leading zero", member("start_time", "01000")},
      {"a minus alone", member("start_time", "-")},
      {"a fraction without digits", member("start_time", "1.")},
      {"a lone low surrogate", member("window_title", R"("\udc00")")},
      {"a high surrogate without its low one", member("window_title", R"("\ud83d x")")},
      {"an unknown escape", member("window_title", R"("\x41")")},
      {"a raw tab inside a text", member("window_title", "\"a\tb\"")},
      {"a text cut short", "[" + good.substr(0, good.find("main.cpp") + 4)},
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
  // Both the string and the stream paths must refuse each text.
  for (const Case& c : cases) {
    EXPECT_FALSE(read_backup(c.text, kReader).has_value()) << c.label;
    EXPECT_FALSE(read_streamed(c.text).has_value()) << c.label << " (stream)";
  }
}

// An unknown member was kept by the parser byte for byte, blanks alone excepted: a valid backup
// holding 512 MiB of `true,` in an unknown list took a gigabyte to read, a long text or number
// more still. Whatever stands in a skipped member is now passed over without being kept, and it
// may reach the bounds of texts, numbers and nesting.
TEST(BackupReaderTest, SkipsUnknownMembersOfAnySizeUpToTheBounds) {
  // One MiB of filler, so each case forces the skipper through a large unknown value.
  constexpr std::size_t kFiller = std::size_t{1} << 20U;
  struct Case {
    const char* label;
    std::string text;
  };
  // `member`, with its comma, before the metadata of a backup of one interval.
  auto payload_with = [](const std::string& member) {
    // The member comes before the metadata, so the skipped content is read before anything the
    // reader keeps.
    return "{" + member + R"("metadata":)" + metadata() + R"(,"intervals":[)" + interval() + "]}";
  };
  // The longest cases are sized to land on their bounds. The number is 1 minus sign plus
  // (kMaxNumberChars - 3) digits plus 2 for "e5", exactly kMaxNumberChars characters. The nesting
  // is kMaxNestingDepth - 1 lists inside the payload object, reaching kMaxNestingDepth.
  const Case cases[] = {
      {"blank padding", payload_with(R"("pad":)" + std::string(kFiller, ' ') + "null,")},
      {"true repeated in a list",
       payload_with(R"("pad":[)" + repeated("true,", kFiller / 5) + "true],")},
      {"wide objects nested deep",
       payload_with(R"("pad":[)" + repeated(nested_objects(1000) + ",", 100) + "0],")},
      {"many small unknown members", payload_with(repeated(R"("m":[0,{}],)", kFiller / 11))},
      {"many small unknown members in an interval",
       backup(interval(repeated(R"("m":[0,{}],)", kFiller / 11)))},
      {"a text of the longest length",
       payload_with(R"("pad":")" + std::string(kMaxTextBytes - 2, 'a') + R"(\u00e9",)")},
      {"a number of the longest length",
       payload_with(R"("pad":-)" + std::string(kMaxNumberChars - 3, '7') + "e5,")},
      {"nesting of the greatest depth, the payload's level included",
       payload_with(R"("pad":)" + nested(kMaxNestingDepth - 1) + ",")},
  };
  // The streamed read is only required to succeed here; its content is checked against the same
  // cases in the first test.
  for (const Case& c : cases) {
    auto read = read_backup(c.text, kReader);
    ASSERT_TRUE(read.has_value()) << c.label << ": " << read.error();
    EXPECT_EQ(*read, std::vector<db::ActivityInterval>{expected_interval()}) << c.label;
    auto streamed = read_streamed(c.text);
    ASSERT_TRUE(streamed.has_value()) << c.label << " (stream): " << streamed.error();
  }
}

// `head`, then `unit` again and again: endless for any reader that refuses at once, cut at 64 MiB
// for one that would wait for the end. Counts the bytes it has handed out.
class EndlessStream : public std::streambuf {
 public:
  static constexpr std::size_t kCut = std::size_t{64} << 20U;

  EndlessStream(std::string head, std::string_view unit) : head_(std::move(head)) {
    // Copies `unit` to make a block of about 64 KiB, at least one copy. A 5-byte unit gives 65536
    // / 5 = 13107 copies, or 65535 bytes.
    block_ = repeated(unit, std::max<std::size_t>(1, (std::size_t{64} << 10U) / unit.size()));
  }
  // Bytes handed out so far, counted in whole head or block buffers rather than bytes actually
  // consumed.
  [[nodiscard]] std::size_t handed() const { return handed_; }

 protected:
  // Called when the get area is empty. It points the area at the head on the first call and at the
  // block afterwards, and returns its first byte without advancing.
  int_type underflow() override {
    // Once kCut bytes are out, the stream reports end of file, so every read ends.
    if (handed_ >= kCut) return traits_type::eof();
    std::string& next = handed_ == 0 ? head_ : block_;
    setg(next.data(), next.data(), next.data() + next.size());
    handed_ += next.size();
    return traits_type::to_int_type(next.front());
  }

 private:
  std::string head_;
  std::string block_;
  std::size_t handed_ = 0;
};

// A number or a nesting past its bound is refused as soon as it passes it, wherever it stands,
// before the reader has read much further: an endless one ends the reading.
TEST(BackupReaderTest, RefusesNumbersAndNestingPastTheirBoundsAtOnce) {
  struct Endless {
    const char* label;
    std::string head;
    std::string_view unit;
    std::string_view reason;
    // For objects each level is five bytes, so the bound in bytes is 5 * kMaxNestingDepth.
    std::size_t bound;  // the bytes of the unit up to the bound
  };
  const Endless endless[] = {
      {"a number", R"({"pad":1)", "0", "a number longer than", kMaxNumberChars},
      {"a fraction", R"({"pad":0.)", "5", "a number longer than", kMaxNumberChars},
      {"nesting of lists", R"({"pad":)", "[", "nesting deeper than", kMaxNestingDepth},
      {"nesting of objects", R"({"pad":)", R"({"a":)", "nesting deeper than", 5 * kMaxNestingDepth},
  };
  // Past the bound, the reader has taken at most the block it is in and the next.
  constexpr std::size_t kSlack = std::size_t{256} << 10U;
  for (const Endless& c : endless) {
    EndlessStream source(c.head, c.unit);
    std::istream in(&source);
    // The callback is never reached, because no interval precedes the endless member.
    const auto read = read_backup_each(in, kReader, [](db::ActivityInterval&&) { return true; });
    ASSERT_FALSE(read.has_value()) << c.label;
    // The error text must name the bound that was passed, not just report a failure.
    EXPECT_NE(read.error().find(c.reason), std::string::npos) << c.label << ": " << read.error();
    // Fewer bytes than the bound plus slack shows the reader stopped at the bound instead of
    // reading toward kCut.
    EXPECT_LT(source.handed(), c.bound + kSlack) << c.label;
  }
  struct Past {
    const char* label;
    std::string text;
  };
  // One past each bound. The number has 1 + (kMaxNumberChars - 3) + 3 = kMaxNumberChars + 1
  // characters because of "e50". The nesting has kMaxNestingDepth lists inside the top object.
  const Past past[] = {
      {"one character past the longest number",
       backup(interval(R"("pad":-)" + std::string(kMaxNumberChars - 3, '7') + "e50,"))},
      {"one level past the greatest depth", R"({"pad":)" + nested(kMaxNestingDepth) +
                                                R"(,"metadata":)" + metadata() +
                                                R"(,"intervals":[]})"},
  };
  for (const Past& c : past) {
    EXPECT_FALSE(read_backup(c.text, kReader).has_value()) << c.label;
    EXPECT_FALSE(read_streamed(c.text).has_value()) << c.label << " (stream)";
  }
}

// A text past the bound refused the whole file, although an earlier version stored such titles
// and every export wrote them: no backup of such a store could be restored. A text past the bound
// is now read to its end, checked as strictly as any other, and kept cut to the tracker's title
// bound; texts of skipped members and names are cut alike, and only those kept are counted.
TEST(BackupReaderTest, CutsTextsPastTheBoundAndReadsOn) {
  // Two MiB of 't', far past kMaxTextBytes.
  const std::string long_title(std::size_t{2} << 20U, 't');
  const std::string title_member = R"("window_title":")";
  // `written` goes raw between the quotes, so it may hold escapes or ill-formed bytes.
  auto with_title = [&](std::string_view written) {
    return backup(interval(title_member + std::string(written) + "\",", {"window_title"}));
  };
  auto titled = [](std::string title) {
    db::ActivityInterval interval = expected_interval();
    interval.window_title = std::move(title);
    return interval;
  };
  std::string e_acute;
  // Each escape in the matching case counts as one unit, so the kept title is kCutTextUnits copies
  // of the two bytes that escape yields.
  for (std::size_t i = 0; i < kCutTextUnits; ++i) e_acute += "\xC3\xA9";
  // Characters of two UTF-16 units after two of one: the last one that fits in half becomes
  // U+FFFD.
  std::string smileys = "tt";
  for (std::size_t i = 0; i < (kCutTextUnits - 2) / 2; ++i) smileys += "\xF0\x9F\x98\x80";
  smileys += "\xEF\xBF\xBD";
  struct Case {
    const char* label;
    std::string text;
    db::ActivityInterval expected;
    std::uint64_t texts_cut;
  };
  // texts_cut counts only texts that are kept and cut. A title of exactly kMaxTextBytes is kept
  // whole and counts 0, and long texts in a skipped member, a member name or the metadata count 0.
  const Case cases[] = {
      {"a title of 2 MiB", with_title(long_title), titled(std::string(kCutTextUnits, 't')), 1},
      {"a title one byte past the bound", with_title(std::string(kMaxTextBytes + 1, 't')),
       titled(std::string(kCutTextUnits, 't')), 1},
      {"a title that is exactly the bound", with_title(std::string(kMaxTextBytes, 't')),
       titled(std::string(kMaxTextBytes, 't')), 0},
      {"a title of escapes", with_title(repeated(R"(\u00e9)", kMaxTextBytes)), titled(e_acute), 1},
      {"a title of characters split by the bound",
       with_title("tt" + repeated("\xF0\x9F\x98\x80", kMaxTextBytes / 4)), titled(smileys), 1},
      {"a long process name and site",
       backup(interval(
           R"("process_name":")" + long_title + R"(","site_domain":")" + long_title + R"(",)",
           {"process_name", "site_domain"})),
       [&] {
         db::ActivityInterval interval = expected_interval();
         interval.process_name = std::string(kCutTextUnits, 't');
         interval.site_domain = std::string(kCutTextUnits, 't');
         return interval;
       }(),
       2},
      {"a text of a skipped member", backup(interval(R"("pad":")" + long_title + R"(",)")),
       expected_interval(), 0},
      {"a member name", backup(interval("\"" + long_title + R"(":1,)")), expected_interval(), 0},
      {"a metadata text",
       backup(interval(), R"({"version":2,"app_version":")" + long_title +
                              R"(","exported_at":5,"export_device":"box",)"
                              R"("export_platform":"linux","total_intervals":1})"),
       expected_interval(), 0},
  };
  for (const Case& c : cases) {
    std::vector<db::ActivityInterval> intervals;
    auto keep = [&](db::ActivityInterval&& interval) {
      intervals.push_back(std::move(interval));
      return true;
    };
    // The string form returns a summary whose `intervals` and `texts_cut` are checked here; the
    // stream path checks only the intervals.
    auto read = read_backup_each(c.text, kReader, keep);
    ASSERT_TRUE(read.has_value()) << c.label << ": " << read.error();
    EXPECT_EQ(read->intervals, 1U) << c.label;
    EXPECT_EQ(read->texts_cut, c.texts_cut) << c.label;
    EXPECT_EQ(intervals, std::vector<db::ActivityInterval>{c.expected}) << c.label;
    auto streamed = read_streamed(c.text);
    ASSERT_TRUE(streamed.has_value()) << c.label << " (stream): " << streamed.error();
    EXPECT_EQ(*streamed, std::vector<db::ActivityInterval>{c.expected}) << c.label << " (stream)";
  }
  // Past the bound, the text is checked to its end all the same.
  const std::string refused[] = {
      with_title(long_title + "\xC3\x28"),
      with_title(long_title + "\xC3"),
      with_title(long_title + R"(\udc00)"),
      with_title(long_title + "\ta"),
      with_title(std::string(kMaxTextBytes - 1, 't') + "\xE2\x82"),
      "[{" + title_member + long_title,
  };
  for (const std::string& text : refused) {
    // Only the last 40 bytes go into the message, where each fault lies.
    EXPECT_FALSE(read_backup(text, kReader).has_value()) << text.substr(text.size() - 40);
    EXPECT_FALSE(read_streamed(text).has_value()) << text.substr(text.size() - 40);
  }
}

// Random damage to valid files: the reader never crashes, leaks or trips a sanitizer, and what it
// accepts it reads the same way again once written out.
TEST(BackupReaderTest, SurvivesRandomDamageToValidFiles) {
  db::ActivityInterval a = expected_interval();
  // Non-ASCII text, quotes, a backslash and a tab, so the writer's escaping is exercised before
  // damage.
  a.window_title = "Tiếng Việt \"quoted\" \\ \t";
  a.site_domain = "example.com";
  db::ActivityInterval b = expected_interval();
  b.id.reset();
  b.is_idle = true;
  const std::vector<db::ActivityInterval> intervals{a, b};
  // One seed comes from write_backup and one is a hand-built bare list with an unknown member, so
  // damage hits both forms.
  const std::string seeds[] = {
      write_backup(BackupMetadata{2, "2.5.5", 5, "box", "linux", 2}, intervals),
      "[" + interval() + "," + interval(R"("x":[{"y":[]}],)") + "]",
  };
  // Structural tokens, escapes, literals, bytes that break UTF-8 and a known member, inserted to
  // produce plausible but altered JSON.
  constexpr std::string_view kTokens[] = {"{",   "}",    "[",    "]",       ",", ":",
                                          "\"",  "\\",   "null", "true",    "0", "-",
                                          "1e5", "\xFF", "\xC3", "\"id\":1"};
  // A fixed seed makes every run apply the same damage, so a failure can be reproduced.
  std::mt19937 random(20261214);
  int accepted = 0;
  for (int round = 0; round < 10'000; ++round) {
    std::string text = seeds[round % 2];
    // One to four edits per round; the loop stops early if erasing empties the text.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      // Four kinds of damage: overwrite a byte with any value, erase 1 to 16 bytes, insert a
      // token, or duplicate up to 63 bytes in place.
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
    // Rejected texts are expected and skipped; only accepted ones face the round trip.
    if (!read) continue;
    ++accepted;
    // Written out again with default metadata; reading that text must give back the same
    // intervals.
    const std::string again = write_backup(BackupMetadata{}, *read);
    auto reread = read_backup(again, kReader);
    ASSERT_TRUE(reread.has_value()) << text;
    EXPECT_EQ(*reread, *read) << text;
  }
  // At least one damaged text must be accepted, or the round trip would never have run.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace quorlane::backup
