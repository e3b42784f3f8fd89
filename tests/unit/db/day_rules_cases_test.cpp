// The day rules against the case table that the page's tests read too, so that the program's and
// the page's copies of each rule cannot drift apart.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/aggregation/day_metrics.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

// Milliseconds per second: the case table gives starts and lengths in seconds, while rows store
// times in milliseconds.
constexpr std::int64_t kS = 1000;
constexpr std::int64_t kDayStart = 1'767'603'600'000;  // 2026-01-05 09:00 UTC

// QUORLANE_TEST_CASES_DIR comes from the build. If the file is missing or malformed, parse throws
// and the test fails.
nlohmann::json shared_cases() {
  std::ifstream in(std::string(QUORLANE_TEST_CASES_DIR) + "/day_rules.json");
  return nlohmann::json::parse(in);
}

class DayRulesCasesTest : public ::testing::Test {
 protected:
  // The switches of the rows, each given as [app, start_s, seconds, site?, idle?].
  ContextSwitches switches_of(const nlohmann::json& rows, std::int64_t active_seconds) {
    // Rows are inserted and then counted through the one locked connection, over the 86'400
    // seconds from kDayStart.
    auto conn = store_.db().conn->lock();
    for (const auto& row : rows) {
      testing::TestRow stored = testing::span_row(kDayStart + row.at(1).get<std::int64_t>() * kS,
                                                  row.at(2).get<std::int64_t>(),
                                                  row.at(0).get<std::string>(), "Core Work");
      // A missing or null fourth entry leaves site_domain as span_row made it.
      if (row.size() > 3 && row.at(3).is_string())
        stored.site_domain = row.at(3).get<std::string>();
      // Idle defaults to false when there is no fifth entry. The size check keeps at() from
      // throwing.
      stored.is_idle = row.size() > 4 && row.at(4).get<bool>();
      testing::insert_row(*conn, stored);
    }
    auto switches =
        count_context_switches(*conn, kDayStart, kDayStart + 86'400 * kS, active_seconds, {});
    EXPECT_TRUE(switches.has_value()) << switches.error();
    // On an error, the expectation failure is recorded and an empty result is returned so the
    // calling loop goes on.
    return switches.value_or(ContextSwitches{});
  }

  testing::TestDatabase store_;
};

TEST_F(DayRulesCasesTest, DayTypeAndProductiveShareOfEachCase) {
  const nlohmann::json cases = shared_cases().at("day_types");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    const auto categories = c.at("categories").get<SecondsByName>();
    const auto active = c.at("active_seconds").get<std::int64_t>();
    // The percentage is compared with exact double equality, so the table must hold the computed
    // value exactly.
    EXPECT_EQ(classify_day_type(active, categories), c.at("day_type").get<std::string>());
    EXPECT_EQ(compute_productive_percentage(active, categories),
              c.at("productive_percentage").get<double>());
  }
}

TEST_F(DayRulesCasesTest, SwitchRateOnlyFromFifteenActiveMinutes) {
  const nlohmann::json cases = shared_cases().at("switch_rates");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const auto active = c.at("active_seconds").get<std::int64_t>();
    const auto count = c.at("switches").get<std::int64_t>();
    SCOPED_TRACE(std::to_string(count) + " switches over " + std::to_string(active) + " s");
    // Rows of a minute each, alternating between two applications: one switch per row after the
    // first.
    nlohmann::json rows = nlohmann::json::array();
    // For example, count 3 gives Code at 0, Chat at 60, Code at 120 and Chat at 180: four rows and
    // three switches.
    for (std::int64_t n = 0; n <= count; ++n) rows.push_back({n % 2 ? "Chat" : "Code", n * 60, 60});
    const ContextSwitches result = switches_of(rows, active);
    EXPECT_EQ(result.count, count);
    EXPECT_DOUBLE_EQ(result.rate_per_hour, c.at("rate").get<double>());
    // Cases marked measuring must report a zero rate.
    if (c.at("measuring").get<bool>()) {
      EXPECT_EQ(result.rate_per_hour, 0.0);
    }
    // store_ lives across the loop, so each case's rows are deleted before the next case counts.
    store_.exec("DELETE FROM activity_intervals");
  }
}

TEST_F(DayRulesCasesTest, SwitchCountOfEachCase) {
  const nlohmann::json cases = shared_cases().at("switch_counts");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    // Each case's rows are counted against one hour of active time.
    EXPECT_EQ(switches_of(c.at("rows"), 3600).count, c.at("switches").get<std::int64_t>());
    store_.exec("DELETE FROM activity_intervals");
  }
}

}  // namespace
}  // namespace quorlane::db
