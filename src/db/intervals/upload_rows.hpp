#pragma once
// The store's side of the upload to the organisation's server: which rows wait to be sent, and
// marking them sent. A row waits while its `sync_status` is 0; every store write sets it back to 0,
// so a row changed after it was sent goes out again with the same id.
// Thread: any. Locks: each call takes `checkpoint` or `conn` itself, one at a time, never both;
// the caller holds neither.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"

namespace quorlane::db {

struct Database;

// Settings keys the upload keeps its progress under.
inline constexpr std::string_view kEnterpriseLastSyncTimeKey = "enterprise_last_sync_time";
inline constexpr std::string_view kLastSyncedEnterpriseIdKey = "last_synced_enterprise_id";

// The id of the row the checkpoint keeps for the still-open interval (it is still growing and
// waits for its end), or -1 when there is none.
[[nodiscard]] std::int64_t open_interval_row_id(Database& db);

// Up to `limit` waiting rows in ascending id order, leaving out `left_out_id` and rows that ended
// after `cutoff_ms`. A row that cannot be read is left out (it keeps waiting). The error is
// SQLite's message when the query cannot be prepared.
[[nodiscard]] Result<std::vector<ActivityInterval>> read_pending_batch(Database& db,
                                                                       std::int64_t left_out_id,
                                                                       std::int64_t cutoff_ms,
                                                                       std::size_t limit);

// Marks the rows sent, in one transaction, each only while it still holds the end, duration and
// end reason that were sent: a row that a writer changed since it was read keeps waiting. Any
// failure is absorbed: unmarked rows simply wait for a later batch.
void mark_rows_sent(Database& db, std::span<const ActivityInterval> sent);

// The number of waiting rows, leaving out `left_out_id`; 0 when the count fails.
[[nodiscard]] std::int64_t count_pending_rows(Database& db, std::int64_t left_out_id);

}  // namespace quorlane::db
