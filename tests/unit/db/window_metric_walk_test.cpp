/*
 * Checks that the combined window walk gives the same context-switch count and core-work streak as
 * the separate queries, and the same switch count as a plain reference that keeps every block
 * before counting. For each of three seeds, random rows are stored and then tried in two windows
 * and two device scopes. The reference sees only the rows the store should count: non-idle rows
 * that overlap the window and belong to the chosen device.
 */
#include "db/aggregation/window_metric_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/text.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::db {
namespace {

using testing::TestRow;

// Milliseconds per second; row times are in milliseconds, durations in seconds.
constexpr std::int64_t kS = 1000;

// Rows in start order with ties, overlaps, joins, short blocks, browsers with sites in mixed
// case, idle rows, two devices and stretched spans that the duration check corrects.
std::vector<TestRow> generated_rows(unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* apps[] = {"Editor", "editor", "Google Chrome", "Chat"};
  const std::optional<std::string> sites[] = {std::nullopt, "docs.rs", " Docs.RS ", "github.com",
                                              ""};
  const char* categories[] = {"Core Work", "Core Work", "Communication"};
  std::vector<TestRow> rows;
  std::int64_t start = -300 * kS;
  for (int i = 0; i < 400; ++i) {
    // About one row in four starts exactly when the previous one did, giving ties; the rest start
    // up to 149 s plus under a second later.
    start += pick(4) == 0 ? 0 : pick(150) * kS + pick(1000);
    TestRow row = testing::span_row(start, pick(40), apps[pick(4)], categories[pick(3)]);
    row.site_domain = sites[pick(5)];
    row.is_idle = pick(10) == 0;
    if (pick(8) == 0) row.device_name = "other-pc";
    if (pick(12) == 0) row.end_time += pick(60) * kS;
    rows.push_back(row);
  }
  return rows;
}

struct PlainBlock {
  std::string app;
  std::optional<std::string> key;
  std::int64_t start = 0, end = 0, seconds = 0;
};

// App names match ignoring ASCII case, so "Editor" and "editor" join, but only when their site
// keys are equal too.
bool same(const PlainBlock& a, const PlainBlock& b) {
  return text::equals_ascii_ignore_case(a.app, b.app) && a.key == b.key;
}

// Every block kept, then counted: the switch rule written the plain way.
std::int64_t plain_switches(const std::vector<TestRow>& rows, std::int64_t lo, std::int64_t hi) {
  std::vector<PlainBlock> blocks;
  for (const TestRow& row : rows) {
    const std::int64_t end = corrected_end(row.start_time, row.end_time, row.duration_seconds);
    const std::int64_t s = std::max(row.start_time, lo);
    const std::int64_t e = std::min(end, hi);
    // A row wholly inside the window keeps its recorded duration. A clipped row counts its clipped
    // span in whole seconds: a row from lo-10 s to lo+30 s counts 30.
    const bool inside = row.start_time >= lo && end <= hi;
    const std::int64_t seconds =
        e <= s ? 0 : std::max<std::int64_t>(inside ? row.duration_seconds : (e - s) / 1000, 0);
    std::optional<std::string> key;
    // Only browser apps are keyed by site; trimming and lowercasing make " Docs.RS " equal
    // "docs.rs", and a site that is empty after trimming gives no key.
    if (row.site_domain && tracker::parser::is_browser_app_name(row.app_name)) {
      key = text::to_ascii_lower(text::trim(*row.site_domain));
      if (key->empty()) key.reset();
    }
    PlainBlock block{row.app_name, key, s, e, seconds};
    // A row joins the last block when it matches and starts at most 5 s after that block's end;
    // the end takes the maximum because rows overlap.
    if (!blocks.empty() && same(block, blocks.back()) && s - blocks.back().end <= 5 * kS) {
      blocks.back().seconds += seconds;
      blocks.back().end = std::max(blocks.back().end, e);
    } else {
      blocks.push_back(block);
    }
  }
  std::int64_t count = 0;
  const PlainBlock* previous = nullptr;
  for (const PlainBlock& block : blocks) {
    // Blocks under 5 s never become `previous`, so in the run A, short B, A the two A blocks count
    // no switch.
    if (block.seconds < 5) continue;
    // A switch needs a gap of at most 120 s since the last counted block.
    if (previous != nullptr && block.start - previous->end <= 120 * kS && !same(block, *previous)) {
      ++count;
    }
    previous = &block;
  }
  return count;
}

class WindowMetricWalkTest : public ::testing::Test {
 protected:
  testing::TestDatabase store_;
};

TEST_F(WindowMetricWalkTest, SameAnswersAsThePlainCountAndTheSeparateQueries) {
  for (const unsigned seed : {1U, 2U, 3U}) {
    // Clearing the table keeps rows from the seed before out of this run.
    store_.exec("DELETE FROM activity_intervals");
    const std::vector<TestRow> rows = generated_rows(seed);
    {
      auto conn = store_.db().conn->lock();
      for (const TestRow& row : rows) testing::insert_row(*conn, row);
    }
    struct Window {
      std::int64_t lo, hi;
    };
    for (const Window w : {Window{0, 20'000 * kS}, Window{1000 * kS, 4000 * kS}}) {
      for (const std::optional<std::string>& device :
           {std::optional<std::string>{}, std::optional<std::string>{"other-pc"}}) {
        std::vector<TestRow> active;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(active), [&](const TestRow& r) {
          return !r.is_idle && r.end_time > w.lo && r.start_time < w.hi &&
                 (!device || r.device_name == *device);
        });
        const MetricScope scope{device, std::nullopt};
        // The live piece is passed both to the combined walk and to the separate switch count, so
        // those two results can be compared.
        const LivePiece live{"Chat", std::nullopt, 3990 * kS, 4100 * kS, "test-pc"};
        auto conn = store_.db().conn->lock();
        const WindowMetrics both =
            window_metrics(*conn, w.lo, w.hi, 3600, LiveCoreSpan{3990 * kS, 4000 * kS}, live, scope)
                .value();
        const std::string what = "seed " + std::to_string(seed) + " lo " + std::to_string(w.lo);
        // The reference knows nothing of live pieces, so it is compared with a count made without
        // one.
        EXPECT_EQ(count_context_switches(*conn, w.lo, w.hi, 3600, std::nullopt, scope)->count,
                  plain_switches(active, w.lo, w.hi))
            << what;
        EXPECT_EQ(both.streak, longest_core_work_streak(*conn, w.lo, w.hi,
                                                        LiveCoreSpan{3990 * kS, 4000 * kS}, scope)
                                   .value())
            << what;
        EXPECT_EQ(both.switches.count,
                  count_context_switches(*conn, w.lo, w.hi, 3600, live, scope).value().count)
            << what;
      }
    }
  }
}

}  // namespace
}  // namespace quorlane::db
