// A bounded fuzz run of the command reader: valid request lines of every command, mutated at
// random (bytes changed, spans cut or repeated, hostile tokens and deep nesting spliced in), are
// read the way the page's messages are read and answered through the command table. Every line
// must come back as one well-formed answer frame; a crash, a hang or a sanitizer finding fails
// the run. The seed and the number of lines come from QUORLANE_FUZZ_SEED and
// QUORLANE_FUZZ_LINES, so that a longer run by hand is one variable away and any failure can be
// repeated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "command_fixture.hpp"
#include "common/json_reader.hpp"

namespace quorlane::commands {
namespace {

constexpr std::uint64_t kDefaultSeed = 20261214;
constexpr std::uint64_t kDefaultLines = 1500;

// One valid line per command, with the arguments each reads; a line split over several literals
// stands in parentheses.
const std::vector<std::string>& valid_lines() {
  static const std::vector<std::string> lines = {
      R"({"id":1,"cmd":"get_current_status","args":{}})",
      R"({"id":2,"cmd":"get_settings","args":{}})",
      R"({"id":3,"cmd":"save_settings","args":{"idleThresholdSeconds":60,"autostart":false}})",
      R"({"id":4,"cmd":"save_language","args":{"language":"de"}})",
      R"({"id":5,"cmd":"save_theme","args":{"theme":"dark"}})",
      R"({"id":6,"cmd":"save_palette","args":{"palette":"ocean"}})",
      R"({"id":7,"cmd":"toggle_tracking","args":{"paused":true}})",
      R"({"id":8,"cmd":"get_profile","args":{}})",
      (R"({"id":9,"cmd":"save_profile","args":{"profile":{"name":"A","role":"B","company":"C",)"
       R"("bio":"D","avatar_base64":"","daily_target_hours":6.5}}})"),
      R"({"id":10,"cmd":"get_company_info","args":{}})",
      (R"({"id":11,"cmd":"save_company_info","args":{"company":{"name":"X","logo_url":"",)"
       R"("website_url":"https://example.com"}}})"),
      (R"({"id":12,"cmd":"get_dashboard_summary","args":{"startMs":1773100800000,)"
       R"("endMs":1773187199999,"deviceName":"all"}})"),
      (R"({"id":13,"cmd":"get_day_timeline","args":{"startMs":1773100800000,)"
       R"("endMs":1773187199999,"limit":50}})"),
      R"({"id":14,"cmd":"get_recent_activities","args":{"limit":10}})",
      (R"({"id":15,"cmd":"get_periodic_report","args":{"startMs":1773014400000,)"
       R"("endMs":1773187199999,"days":[{"date_str":"2026-03-09","day_label":"Mon",)"
       R"("start_ms":1773014400000,"end_ms":1773100799999},["2026-03-10","Tue",1773100800000,)"
       R"(1773187199999]]}})"),
      R"({"id":16,"cmd":"get_lifetime_overview","args":{}})",
      R"({"id":17,"cmd":"get_available_devices","args":{}})",
      R"({"id":18,"cmd":"get_earliest_timestamp","args":{}})",
      R"({"id":19,"cmd":"export_csv_data","args":{}})",
      R"({"id":20,"cmd":"clear_all_data","args":{}})",
      R"({"id":21,"cmd":"get_platform_info","args":{}})",
  };
  return lines;
}

const std::vector<std::string>& hostile_tokens() {
  static const std::vector<std::string> tokens = {
      "-9223372036854775808",
      "9223372036854775807",
      "18446744073709551616",
      "1e309",
      "-0",
      "0.5",
      "null",
      "true",
      "[]",
      "{}",
      R"("")",
      R"("\u0000")",
      R"("\ud800")",
      "\xff",
      "\xc3",
      R"("all")",
      R"("ALL ")",
      ",",
      ":",
      R"("startMs":)",
      R"("args":)",
      "\"",
      "\\",
      "\n",
      "4294967296",
      "-1",
      R"("2026-02-30")",
      R"("x":1,"x":2)",
  };
  return tokens;
}

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  std::string mutate(std::string line) {
    const int rounds = static_cast<int>(below(4)) + 1;
    for (int i = 0; i < rounds; ++i) mutate_once(line);
    return line;
  }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

  void mutate_once(std::string& line) {
    const std::size_t at = below(line.size() + 1);
    switch (below(6)) {
      case 0:  // change a byte
        if (!line.empty()) line[below(line.size())] = static_cast<char>(below(256));
        break;
      case 1:  // cut a span
        line.erase(at, below(12) + 1);
        break;
      case 2: {  // repeat a span
        const std::string span = line.substr(at, below(24) + 1);
        line.insert(std::min(line.size(), at + span.size()), span);
        break;
      }
      case 3:  // splice in a hostile token
        line.insert(at, hostile_tokens()[below(hostile_tokens().size())]);
        break;
      case 4: {  // replace a number with a hostile token
        const std::size_t digit = line.find_first_of("0123456789", at);
        if (digit == std::string::npos) break;
        const std::size_t end = line.find_first_not_of("0123456789", digit);
        line.replace(digit, end - digit, hostile_tokens()[below(4)]);
        break;
      }
      default: {  // nest a value deeply, sometimes past the reader's bound
        const std::size_t colon = line.find(':', at);
        if (colon == std::string::npos) break;
        const std::size_t depth = below(2) == 0 ? below(200) : below(100'000);
        line.insert(colon + 1, std::string(depth, '['));
        const std::size_t close = line.find_first_of(",}", colon + 1 + depth);
        line.insert(close == std::string::npos ? line.size() : close, std::string(depth, ']'));
        break;
      }
    }
  }

  std::mt19937_64 random_;
};

class RequestFuzzTest : public CommandFixture {
 protected:
  // Reads a line as the page's message reader does and answers its frame; a line that is not a
  // request gets the reader's refusal, as over the harness.
  std::string answer(const std::string& line) {
    auto request = json::parse_strict(line);
    const json::Value* command = request ? json::find_member(*request, "cmd") : nullptr;
    if (command == nullptr || !command->is_string()) return R"({"err":"malformed request"})";
    std::string name = command->get<std::string>();
    auto args = json::take_member(*request, "args");
    return wait_for(shell_.call(std::move(name), args ? std::move(*args) : json::Value::object()));
  }
};

TEST_F(RequestFuzzTest, MutatedRequestLinesAlwaysGetOneWellFormedAnswer) {
  const std::uint64_t seed = env_number("QUORLANE_FUZZ_SEED", kDefaultSeed);
  const std::uint64_t lines = env_number("QUORLANE_FUZZ_LINES", kDefaultLines);
  open_editor_interval(kNow - 90'000);
  Mutator mutator(seed);
  for (std::uint64_t i = 0; i < lines; ++i) {
    const std::string& valid = valid_lines()[i % valid_lines().size()];
    const std::string line = mutator.mutate(valid);
    const std::string frame = answer(line);
    const auto parsed = json::parse_strict(frame);
    ASSERT_TRUE(parsed && parsed->is_object() && parsed->size() == 1 &&
                (parsed->contains("ok") || parsed->contains("err")))
        << "seed " << seed << ", line " << i << ": " << line.substr(0, 300) << "\n-> "
        << frame.substr(0, 300);
  }
}

}  // namespace
}  // namespace quorlane::commands
