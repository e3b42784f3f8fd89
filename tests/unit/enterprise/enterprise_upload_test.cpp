/*
 * Tests the upload of tracked interval rows to an enterprise server. sync_enterprise_batch sends
 * one batch to a fake HTTP server and marks the rows it accepted; enterprise_sync_blocking reads
 * the configuration from ConfigPlaces and repeats batches; final_enterprise_upload drains rows
 * within a time budget. The fixture shares a test database whose clock is fixed at kNow, a status
 * that the default server script returns, and the server's log of recorded requests. Each test
 * checks both what reached the server, through its headers, body and ids, and how many rows the
 * store still counts as pending.
 */
#include "enterprise/enterprise_upload.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>

#include "common/json_reader.hpp"
#include "db/intervals/upload_rows.hpp"
#include "db/settings/settings.hpp"
#include "enterprise/upload_request.hpp"
#include "support/fake_http_server.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::enterprise {
namespace {

namespace fs = std::filesystem;
// The test database clock reads this value, so the recorded last sync time is expected to equal
// it.
constexpr std::int64_t kNow = 1'750'000'000'000;

// The ids in a recorded upload body, in order.
std::vector<std::int64_t> sent_ids(const testing::RecordedRequest& request) {
  std::vector<std::int64_t> ids;
  // The body is parsed as JSON, and each element of its intervals array contributes its id.
  const auto body = nlohmann::json::parse(request.body);
  for (const auto& row : body["intervals"]) {
    ids.push_back(row["id"].get<std::int64_t>());
  }
  return ids;
}

class EnterpriseUploadTest : public ::testing::Test {
 protected:
  EnterpriseUploadTest() : store_(kNow) {
    // The script reads status_ on every request, so a test changes the reply just by assigning to
    // it.
    server_.set_script([this](const testing::RecordedRequest&, httplib::Response& response) {
      response.status = status_.load();
    });
  }

  db::Database& db() { return store_.db(); }
  // The trailing double slash in the base URL still yields the exact target
  // /api/v1/telemetry/intervals, so the joined URL has no doubled slash.
  EnterpriseConfig config() const { return {server_.base_url() + "//", "tok-123456", "Org"}; }

  // Rows ending at `end_ms`, one second each, in id order.
  std::vector<std::int64_t> add_rows(int count, std::int64_t end_ms = kNow - 60'000) {
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<std::size_t>(count));
    // The connection lock is held across every insert, so all the ids come from one uninterrupted
    // run.
    auto conn = db().conn->lock();
    for (int i = 0; i < count; ++i) {
      ids.push_back(
          testing::insert_row(*conn, testing::span_row(end_ms - 1000, 1, "Editor", "Core Work")));
    }
    return ids;
  }

  // Places holding a usable configuration file in the local application-data folder.
  ConfigPlaces enrolled_places() {
    const fs::path local = dir_.path() / "local";
    // Saving with only a local place writes the file under that folder, and the places returned
    // hold that same folder alone, so enterprise_sync_blocking finds exactly this configuration.
    EXPECT_TRUE(save_enterprise_config({std::nullopt, std::nullopt, local, std::nullopt},
                                       config().server_url, config().employee_token, "Org",
                                       std::nullopt));
    return {std::nullopt, std::nullopt, local, std::nullopt};
  }

  std::int64_t pending() { return db::count_pending_rows(db(), -1); }

  testing::TempDir dir_;
  testing::TestDatabase store_;
  std::atomic<int> status_{200};
  // Members are destroyed in reverse order, so the server goes first, before status_ and store_,
  // which its scripts use.
  testing::FakeHttpServer server_;
};

TEST_F(EnterpriseUploadTest, BatchCarriesHeadersBodyAndMarksRows) {
  add_rows(2);
  auto outcome = sync_enterprise_batch(db(), config(), false);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->sent, 2u);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/v1/telemetry/intervals");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-123456");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("User-Agent"), "Quorlane-Enterprise/" + std::string(kClientVersion));
  // In a fresh database the first row has id 1, so the body must start with the device fields, the
  // client version, a zero UTC offset and then the first interval.
  const std::string prefix = R"({"device_name":")" + tracker::device_name() +
                             R"(","os_platform":"linux","client_version":")" +
                             std::string(kClientVersion) +
                             R"(","utc_offset_minutes":0,"intervals":[{"id":1,"start_time":)";
  EXPECT_EQ(request.body.substr(0, prefix.size()), prefix);
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(db::get_setting(*db().conn, db::kEnterpriseLastSyncTimeKey, ""), std::to_string(kNow));
  // The last synced id is the highest id sent, here 2 after two rows.
  EXPECT_EQ(db::get_setting(*db().conn, db::kLastSyncedEnterpriseIdKey, ""), "2");
}

TEST(UtcOffsetTest, MinutesTruncateTowardZero) {
  const struct {
    const char* zone;
    std::int32_t minutes;
  } cases[] = {{"Asia/Ho_Chi_Minh", 420}, {"America/St_Johns", -210}, {"Asia/Kathmandu", 345}};
  for (const auto& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    // A January instant, when St John's keeps its standard time.
    EXPECT_EQ(utc_offset_minutes(1'736'000'000'000), c.minutes) << c.zone;
  }
}

TEST_F(EnterpriseUploadTest, OutcomesOfTheReply) {
  const struct {
    int status;
    // Only 200 and 201 count as accepted. Other 2xx codes fail with a short message, and 4xx and
    // 5xx codes fail with the full URL.
    std::string error;  // empty: accepted
  } cases[] = {
      {200, ""},
      {201, ""},
      {202, "Server returned HTTP 202"},
      {204, "Server returned HTTP 204"},
      {500,
       "HTTP sync error: " + server_.base_url() + "/api/v1/telemetry/intervals: status code 500"},
      {403,
       "HTTP sync error: " + server_.base_url() + "/api/v1/telemetry/intervals: status code 403"},
  };
  for (const auto& c : cases) {
    // Resetting every row to sync_status 0 gives each case pending rows, so a row is added only in
    // the first pass, when the table is still empty.
    store_.exec("UPDATE activity_intervals SET sync_status = 0");
    if (pending() == 0) add_rows(1);
    status_ = c.status;
    auto outcome = sync_enterprise_batch(db(), config(), true);
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << c.status << ": " << outcome.error();
      EXPECT_EQ(pending(), 0) << c.status;
    } else {
      ASSERT_FALSE(outcome) << c.status;
      EXPECT_EQ(outcome.error(), c.error);
      EXPECT_GT(pending(), 0) << c.status;
    }
  }
}

// The captive-portal pattern and a host moved elsewhere: whatever answers at the end of a redirect,
// the rows stay pending, the error names the redirect, and no other host receives them.
TEST_F(EnterpriseUploadTest, ARedirectIsAFailureAndIsNotFollowed) {
  testing::FakeHttpServer portal([](const testing::RecordedRequest&, httplib::Response& response) {
    response.status = 200;
    response.set_content("<html>Sign in to the Wi-Fi</html>", "text/html");
  });
  add_rows(3);
  for (const int status : {301, 302, 303, 307, 308}) {
    // Each redirect points at the portal, which would answer 200 if it were ever reached.
    server_.set_script([status, login = portal.base_url() + "/login"](
                           const testing::RecordedRequest&, httplib::Response& response) {
      response.status = status;
      response.set_header("Location", login);
    });
    auto outcome = sync_enterprise_batch(db(), config(), true);
    ASSERT_FALSE(outcome) << status;
    EXPECT_EQ(outcome.error(), "Server returned HTTP " + std::to_string(status));
    EXPECT_EQ(pending(), 3) << status;
  }
  EXPECT_TRUE(portal.requests().empty());
  EXPECT_EQ(db::get_setting(*db().conn, db::kEnterpriseLastSyncTimeKey, "<none>"), "<none>");
  // Every batch fails here, so the blocking sync returns an error. Compare
  // SyncNowAnswersWhatWentBeforeAFailure, where an earlier successful batch makes the call
  // succeed.
  EXPECT_FALSE(enterprise_sync_blocking(db(), enrolled_places()));
}

TEST_F(EnterpriseUploadTest, NothingPendingSendsNothing) {
  auto outcome = sync_enterprise_batch(db(), config(), false);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->sent, 0u);
  EXPECT_TRUE(server_.requests().empty());
  // With nothing pending no request goes out, and the last sync time stays unset.
  EXPECT_EQ(db::get_setting(*db().conn, db::kEnterpriseLastSyncTimeKey, "none"), "none");
}

TEST_F(EnterpriseUploadTest, UnreachableServerKeepsRows) {
  add_rows(1);
  EnterpriseConfig dead = config();
  dead.server_url = "http://127.0.0.1:1";
  // A failed connection gives an error with the same prefix as a bad status, and the row stays
  // pending.
  auto outcome = sync_enterprise_batch(db(), dead, true);
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("HTTP sync error: ")) << outcome.error();
  EXPECT_EQ(pending(), 1);
}

TEST_F(EnterpriseUploadTest, TokenWithLineBreakIsRefusedBeforeAnyRequest) {
  add_rows(1);
  EnterpriseConfig bad = config();
  // A CR LF in the token would add a header line, so the call fails before any request reaches the
  // server.
  bad.employee_token = "tok\r\nX-Evil: 1";
  auto outcome = sync_enterprise_batch(db(), bad, true);
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("HTTP sync error: "));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(EnterpriseUploadTest, RecentAndCheckpointedRowsWaitExceptWhereFinal) {
  const auto old_ids = add_rows(1);
  const auto recent = add_rows(1, kNow - 5'000);
  const auto open = add_rows(1, kNow - 60'000);
  *db().checkpoint->lock() = db::CheckpointState{true, open[0], 0};
  // The non-final call sends only the row that ended a minute ago. The final call also takes the
  // row that ended 5 seconds ago, but never the checkpointed one, which leaves one row pending.
  ASSERT_TRUE(sync_enterprise_batch(db(), config(), false));
  ASSERT_TRUE(sync_enterprise_batch(db(), config(), true));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(sent_ids(requests[0]), old_ids);
  EXPECT_EQ(sent_ids(requests[1]), recent);
  EXPECT_EQ(pending(), 1);
}

TEST_F(EnterpriseUploadTest, SyncNowSendsFullBatchesThenTheRest) {
  // 600 rows go as a full batch of 500 and then the remaining 100, so a batch is capped at 500
  // rows.
  add_rows(600);
  auto total = enterprise_sync_blocking(db(), enrolled_places());
  ASSERT_TRUE(total) << total.error();
  EXPECT_EQ(*total, 600u);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(sent_ids(requests[0]).size(), 500u);
  EXPECT_EQ(sent_ids(requests[1]).size(), 100u);
  EXPECT_EQ(pending(), 0);
}

TEST_F(EnterpriseUploadTest, SyncNowAnswersWhatWentBeforeAFailure) {
  add_rows(700);
  // Only the first request succeeds: with 700 rows, the batch of 500 is marked and the next batch
  // of 200 fails.
  server_.set_script([this](const testing::RecordedRequest&, httplib::Response& response) {
    response.status = server_.requests().size() == 1 ? 200 : 500;
  });
  auto total = enterprise_sync_blocking(db(), enrolled_places());
  ASSERT_TRUE(total) << total.error();
  // A failure after some progress still yields success, carrying the count sent before it.
  EXPECT_EQ(*total, 500u);
  EXPECT_EQ(pending(), 200);
}

TEST_F(EnterpriseUploadTest, SyncNowOutsideEnterpriseMode) {
  auto total = enterprise_sync_blocking(db(), ConfigPlaces{});
  ASSERT_FALSE(total);
  EXPECT_EQ(total.error(), "Application is not in enterprise mode");
}

// Rows accepted but never marked (the store refuses the update) must not be sent again and again
// within one pass: the pass ends when a full batch makes no progress.
TEST_F(EnterpriseUploadTest, UnmarkableFullBatchEndsThePass) {
  add_rows(500);
  // The trigger aborts every change to sync_status, so accepted rows can never be marked.
  store_.exec(
      "CREATE TRIGGER refuse_mark BEFORE UPDATE OF sync_status ON activity_intervals "
      "BEGIN SELECT RAISE(ABORT, 'read-only'); END");
  auto total = enterprise_sync_blocking(db(), enrolled_places());
  ASSERT_TRUE(total);
  // The pass stops after two requests instead of looping, every row is still pending, and the call
  // still succeeds.
  EXPECT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(pending(), 500);
}

// A row that a writer extends between the read and the marking keeps waiting, so its new end is
// sent later instead of being lost.
TEST_F(EnterpriseUploadTest, RowChangedDuringTheRequestStaysPending) {
  const auto ids = add_rows(1);
  server_.set_script([&](const testing::RecordedRequest&, httplib::Response& response) {
    // The script runs while the request is in flight and extends every row, so when the marking
    // happens, the row no longer matches what was sent.
    store_.exec(
        "UPDATE activity_intervals SET end_time = end_time + 5000, "
        "duration_seconds = duration_seconds + 5");
    response.status = 200;
  });
  ASSERT_TRUE(sync_enterprise_batch(db(), config(), true));
  EXPECT_EQ(pending(), 1);
}

TEST_F(EnterpriseUploadTest, ExitUploadSendsEverythingOnceAndRespectsItsBudget) {
  add_rows(1200);
  const auto places = enrolled_places();
  // 1200 rows take three requests, 500, 500 and 200, and leave nothing pending.
  final_enterprise_upload(db(), places);
  EXPECT_EQ(server_.requests().size(), 3u);
  EXPECT_EQ(pending(), 0);
  add_rows(1);
  // A zero budget sends nothing, so the new row stays pending.
  final_enterprise_upload(db(), places, std::chrono::milliseconds(0));
  EXPECT_EQ(server_.requests().size(), 3u);
  EXPECT_EQ(pending(), 1);
}

// A flaky server (dropped connections, 500s) while rows keep arriving: every row reaches the
// server at least once and ends marked; none is lost.
TEST_F(EnterpriseUploadTest, FlakyServerLosesNothing) {
  // The fixed seed makes the run of failures repeatable, with about one reply in three being a
  // 500.
  std::mt19937 random(7);
  std::set<std::int64_t> received;
  // The mutex guards both the generator and the received set, which the script updates.
  std::mutex mutex;
  server_.set_script([&](const testing::RecordedRequest& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    if (random() % 3 == 0) {
      response.status = 500;
      return;
    }
    for (auto id : sent_ids(request)) received.insert(id);
    response.status = 200;
  });
  const auto places = enrolled_places();
  std::vector<std::int64_t> all;
  // Thirty rounds of 37 rows add 1110 rows in all, with a sync after each round whatever its
  // outcome.
  for (int round = 0; round < 30; ++round) {
    for (auto id : add_rows(37)) all.push_back(id);
    (void)enterprise_sync_blocking(db(), places);
  }
  // Up to 50 more passes drain whatever the failures left pending.
  for (int tries = 0; tries < 50 && pending() > 0; ++tries)
    (void)enterprise_sync_blocking(db(), places);
  EXPECT_EQ(pending(), 0);
  // Received is a set, so a row that was accepted more than once still counts only once.
  for (auto id : all) EXPECT_TRUE(received.contains(id)) << id;
}

}  // namespace
}  // namespace quorlane::enterprise
