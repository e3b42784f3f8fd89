#pragma once
// The keys (start, process, device) of the stored rows starting within a span, read once for a
// batch of imported intervals, so that an interval whose key is not among them is known to have
// no stored row without a lookup of its own. The keys may hold more than the lookup would find
// (rows of other imports, values SQLite would not call equal): such an interval is looked up.
// Thread: any, under the `conn` lock the caller holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

class StoredKeys {
 public:
  // Reads the keys of the rows starting from `first_start` to `last_start`; when more than
  // `most` rows start there, reads none and leaves every interval to its lookup. The error is
  // SQLite's message.
  [[nodiscard]] static Result<StoredKeys> read(Connection& conn, std::int64_t first_start,
                                               std::int64_t last_start, std::size_t most);

  // False only when no stored row has the interval's key (a stored NULL device standing for
  // `this_device`); always true when the keys were not read.
  [[nodiscard]] bool may_hold(const ActivityInterval& interval, std::string_view this_device) const;

  // Takes in the key of a row just stored.
  void add(const ActivityInterval& interval);

 private:
  bool read_ = false;
  std::unordered_set<std::string> keys_;
};

}  // namespace quorlane::db
