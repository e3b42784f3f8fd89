#pragma once
// The upload of finished intervals to the organisation's server: one batch of at most 500 waiting
// rows per request, marked sent when the server accepts it (200 or 201), and the three drivers
// that repeat it: the 10-second loop thread, the "sync now" command and the final upload at exit.
// A pass ends at the first batch below 500, at the first error, or when a full batch made no
// progress (its highest id not above the previous one's, as when accepted rows could not be
// marked), so no driver repeats the same rows without end.
// Thread: any; drivers may overlap (a row may then reach the server twice, always with its id).
// Locks: `checkpoint`, then `conn`, one at a time, never across a request; never `event_lock`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/result.hpp"
#include "enterprise/enterprise_config.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::enterprise {

// Rows in one request at the most.
inline constexpr std::size_t kBatchLimit = 500;

// What one accepted batch held.
struct BatchOutcome {
  std::size_t sent = 0;          // rows in the batch, 0 when nothing was waiting (no request)
  std::int64_t highest_id = -1;  // highest id among them
};

// Sends one batch. Final batches take every finished row; others leave out rows that ended less
// than 10 s ago. The open interval's checkpointed row is always left out. Errors:
// "HTTP sync error: <client text>" (no reply, a status of 400 or above, or a token that cannot
// go into a header), "Server returned HTTP <status>" (any other status but 200 and 201), or the
// database's text when the query fails. `timeout` bounds the whole request.
[[nodiscard]] Result<BatchOutcome> sync_enterprise_batch(
    db::Database& db, const EnterpriseConfig& config, bool final,
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The body of the upload thread: every 10 s, when enrolled and the configured interval has passed
// since the last accepted batch, one pass of non-final batches; errors wait for the next tick.
// Never returns.
[[noreturn]] void run_enterprise_sync_loop(db::Database db, const ConfigPlaces& places);

// The work of the "sync now" command: a pass of final batches; the total sent. Errors:
// "Application is not in enterprise mode", or a batch's error when nothing was sent before it.
[[nodiscard]] Result<std::uint64_t> enterprise_sync_blocking(db::Database& db,
                                                             const ConfigPlaces& places);

// The upload at exit, after the open interval was closed: when enrolled, a pass of final batches
// that stops silently at the first error and after `budget` in all; what is left waits for the
// next start.
void final_enterprise_upload(db::Database& db, const ConfigPlaces& places,
                             std::chrono::milliseconds budget = std::chrono::seconds(30));

}  // namespace quorlane::enterprise
