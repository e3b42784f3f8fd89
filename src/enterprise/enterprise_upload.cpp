#include "enterprise/enterprise_upload.hpp"

#include <algorithm>
#include <limits>
#include <thread>

#include "common/http_client.hpp"
#include "common/saturating.hpp"
#include "db/database.hpp"
#include "db/intervals/upload_rows.hpp"
#include "db/settings/settings.hpp"
#include "enterprise/upload_request.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::enterprise {
namespace {

constexpr std::string_view kUploadPath = "/api/v1/telemetry/intervals";
constexpr std::string_view kHttpError = "HTTP sync error: ";
// Rows that ended this recently wait for a later periodic batch.
constexpr std::int64_t kSettleMs = 10'000;
constexpr std::chrono::seconds kTick{10};
constexpr std::chrono::milliseconds kRequestLimit{30'000};

std::string describe(const http::Error& error, const std::string& address) {
  if (error.kind == http::ErrorKind::kStatus) {
    return address + ": status code " + std::to_string(error.status);
  }
  return error.description;
}

// Sends the batch; success means the server accepted it.
Result<void> post_batch(const EnterpriseConfig& config, const std::string& body,
                        std::chrono::milliseconds timeout) {
  if (!is_header_safe(config.employee_token)) {
    return fail(std::string(kHttpError) + "the employee token holds a control character");
  }
  http::Request request;
  request.method = "POST";
  request.url = server_address(config.server_url, kUploadPath);
  request.headers = {{"Authorization", "Bearer " + config.employee_token},
                     {"Content-Type", "application/json"},
                     {"User-Agent", "Quorlane-Enterprise/" + std::string(kClientVersion)}};
  request.body = body;
  request.timeout = timeout;
  request.connect_timeout = timeout;
  // Only the configured server's own 200 or 201 marks rows sent; a redirect is a failure.
  request.follow_redirects = false;
  auto reply = http::send(request);
  if (!reply && reply.error().kind != http::ErrorKind::kBodyUnreadable) {
    return fail(std::string(kHttpError) + describe(reply.error(), request.url));
  }
  // The reply's body is never needed: a status whose body could not be read still counts.
  const long status = reply ? reply->status : reply.error().status;
  if (status != 200 && status != 201) return fail("Server returned HTTP " + std::to_string(status));
  return {};
}

// Records an accepted batch; failed writes are absorbed (the rows then simply go again).
void record_accepted(db::Database& db, const std::vector<db::ActivityInterval>& rows,
                     std::int64_t highest_id) {
  db::mark_rows_sent(db, rows);
  if (highest_id > 0) {
    (void)db::set_setting(*db.conn, db::kLastSyncedEnterpriseIdKey, std::to_string(highest_id));
  }
  (void)db::set_setting(*db.conn, db::kEnterpriseLastSyncTimeKey,
                        std::to_string(db.clock->now_ms()));
}

// How a pass of batches ended.
struct PassOutcome {
  std::uint64_t total = 0;
  std::optional<std::string> error;
};

// Batches until one is below the limit, one fails, one makes no progress, or `deadline` passes.
PassOutcome run_pass(db::Database& db, const EnterpriseConfig& config, bool final,
                     std::chrono::steady_clock::time_point deadline) {
  PassOutcome pass;
  std::int64_t previous_highest = std::numeric_limits<std::int64_t>::min();
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return pass;
    auto batch = sync_enterprise_batch(db, config, final, std::min(left, kRequestLimit));
    if (!batch) {
      pass.error = std::move(batch.error());
      return pass;
    }
    pass.total += batch->sent;
    if (batch->sent < kBatchLimit || batch->highest_id <= previous_highest) return pass;
    previous_highest = batch->highest_id;
  }
}

}  // namespace

Result<BatchOutcome> sync_enterprise_batch(db::Database& db, const EnterpriseConfig& config,
                                           bool final, std::chrono::milliseconds timeout) {
  const std::int64_t left_out = db::open_interval_row_id(db);
  const std::int64_t cutoff = final ? std::numeric_limits<std::int64_t>::max()
                                    : saturating_sub(db.clock->now_ms(), kSettleMs);
  auto rows = db::read_pending_batch(db, left_out, cutoff, kBatchLimit);
  if (!rows) return fail(std::move(rows.error()));
  if (rows->empty()) return BatchOutcome{};
  BatchOutcome outcome{rows->size(), std::numeric_limits<std::int64_t>::min()};
  for (const auto& row : *rows) outcome.highest_id = std::max(outcome.highest_id, *row.id);
  const std::string body =
      upload_body(tracker::device_name(), utc_offset_minutes(db.clock->now_ms()), *rows);
  if (auto posted = post_batch(config, body, timeout); !posted) return fail(posted.error());
  record_accepted(db, *rows, outcome.highest_id);
  return outcome;
}

void run_enterprise_sync_loop(db::Database db, const ConfigPlaces& places) {
  while (true) {
    std::this_thread::sleep_for(kTick);
    const auto config = load_enterprise_config(places);
    if (!config) continue;
    const std::int64_t last =
        db::parse_stored_i64(db::get_setting(*db.conn, db::kEnterpriseLastSyncTimeKey, "0"))
            .value_or(0);
    const std::int64_t interval_ms = saturating_mul(
        static_cast<std::int64_t>(std::min<std::uint64_t>(
            config->sync_interval_seconds, std::numeric_limits<std::int64_t>::max())),
        1000);
    if (saturating_sub(db.clock->now_ms(), last) < interval_ms) continue;
    (void)run_pass(db, *config, false, std::chrono::steady_clock::time_point::max());
  }
}

Result<std::uint64_t> enterprise_sync_blocking(db::Database& db, const ConfigPlaces& places) {
  const auto config = load_enterprise_config(places);
  if (!config) return fail("Application is not in enterprise mode");
  auto pass = run_pass(db, *config, true, std::chrono::steady_clock::time_point::max());
  if (pass.error && pass.total == 0) return fail(std::move(*pass.error));
  return pass.total;
}

void final_enterprise_upload(db::Database& db, const ConfigPlaces& places,
                             std::chrono::milliseconds budget) {
  const auto config = load_enterprise_config(places);
  if (!config) return;
  (void)run_pass(db, *config, true, std::chrono::steady_clock::now() + budget);
}

}  // namespace quorlane::enterprise
