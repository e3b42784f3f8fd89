// The hourly split against an independent reference: Python's zoneinfo (hourly_reference.py beside
// this file) spreads the same spans over local hours, and both must agree to the second. The spans
// cluster around every clock change from 2000 to 2037 in four zones: one-hour changes both ways
// (New York, Berlin), half-hour changes (Lord Howe Island) and a skipped calendar day (Apia).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/local_time.hpp"
#include "reports/hourly_split.hpp"
#include "reports/report_records.hpp"
#include "support/test_support.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kFirstMs = 946'684'800'000;   // 2000-01-01 UTC
constexpr std::int64_t kLastMs = 2'145'830'400'000;  // 2038-01-01 UTC
constexpr std::array<const char*, 4> kZones = {"America/New_York", "Europe/Berlin",
                                               "Australia/Lord_Howe", "Pacific/Apia"};

struct Span {
  std::string zone;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

std::int64_t offset_at(std::int64_t ms) { return local_fields(ms).utc_offset_seconds; }

// The instants (whole seconds) at which the zone in TZ changes its offset between the limits.
std::vector<std::int64_t> clock_changes() {
  std::vector<std::int64_t> changes;
  constexpr std::int64_t kStep = 12 * kHourMs;
  for (std::int64_t t = kFirstMs; t + kStep < kLastMs; t += kStep) {
    if (offset_at(t) == offset_at(t + kStep)) continue;
    std::int64_t lo = t;
    std::int64_t hi = t + kStep;
    while (hi - lo > kSecondMs) {
      const std::int64_t mid = lo + (hi - lo) / 2 / kSecondMs * kSecondMs;
      (offset_at(mid) == offset_at(lo) ? lo : hi) = mid;
    }
    changes.push_back(hi);
  }
  return changes;
}

// Spans around every clock change, plus spans anywhere in the years, with odd milliseconds.
std::vector<Span> spans_for(const char* zone, std::mt19937_64& rng) {
  testing::ScopedTimeZone tz(zone);
  const auto pick = [&rng](std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
  };
  std::vector<Span> spans;
  for (const std::int64_t change : clock_changes()) {
    for (int i = 0; i < 10; ++i) {
      const std::int64_t start = change + pick(-6 * kHourMs, 2 * kHourMs);
      spans.push_back({zone, start, start + pick(kSecondMs, 8 * kHourMs)});
    }
  }
  for (int i = 0; i < 150; ++i) {
    const std::int64_t start = pick(kFirstMs, kLastMs - 31 * kHourMs);
    spans.push_back({zone, start, start + pick(0, 30 * kHourMs)});
  }
  return spans;
}

std::vector<std::array<std::int64_t, 24>> reference_split(const std::vector<Span>& spans) {
  testing::TempDir dir;
  const auto input = dir.path() / "spans.txt";
  {
    std::ofstream out(input);
    for (const Span& s : spans) out << s.zone << ' ' << s.start_ms << ' ' << s.end_ms << '\n';
  }
  const auto script =
      std::filesystem::path(QUORLANE_TESTS_DIR) / "unit/reports/hourly_reference.py";
  const std::string command = "python3 '" + script.string() + "' < '" + input.string() + "'";
  std::vector<std::array<std::int64_t, 24>> result;
  // The script and input are this test's own files, quoted.
  FILE* pipe = popen(command.c_str(), "r");  // NOLINT(bugprone-command-processor)
  if (pipe == nullptr) return result;
  std::string text;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    text.append(buffer.data(), n);
  }
  if (pclose(pipe) != 0) return {};
  std::istringstream lines(text);
  std::array<std::int64_t, 24> hours{};
  while (lines >> hours[0]) {
    for (std::size_t h = 1; h < 24; ++h) lines >> hours[h];
    result.push_back(hours);
  }
  return result;
}

TEST(HourlySplitReferenceTest, EverySecondGoesToTheLocalHourItFallsIn) {
  std::mt19937_64 rng(20261214);
  std::vector<Span> spans;
  for (const char* zone : kZones) {
    auto more = spans_for(zone, rng);
    spans.insert(spans.end(), more.begin(), more.end());
  }
  ASSERT_GT(spans.size(), 2000u);
  const auto expected = reference_split(spans);
  ASSERT_EQ(expected.size(), spans.size()) << "python3 with zoneinfo gave no usable answer";

  int mismatches = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    testing::ScopedTimeZone tz(s.zone);
    auto hours = empty_hours();
    split_into_local_hours(s.start_ms, s.end_ms, 0, false, "Development", hours);
    std::array<std::int64_t, 24> got{};
    for (std::size_t h = 0; h < 24; ++h) got[h] = hours[h].active_seconds;
    if (got == expected[i]) continue;
    if (++mismatches > 5) continue;
    std::ostringstream detail;
    for (std::size_t h = 0; h < 24; ++h) {
      if (got[h] != expected[i][h]) {
        detail << " hour " << h << ": " << got[h] << " vs " << expected[i][h] << ';';
      }
    }
    ADD_FAILURE() << s.zone << " [" << s.start_ms << ", " << s.end_ms << "):" << detail.str();
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quorlane::reports
