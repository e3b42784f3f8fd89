#pragma once
// What one question last read from stored rows, kept with the store version it was read at. The
// page asks the same questions of its day every five seconds, and between two askings the stored
// rows seldom change while the open interval's live part moves; so an asking of the same question
// at the same version reads no row and gets a copy of what was read.
// Thread: any command thread. Locks: `conn`, held by the caller, then its own.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::reports {

template <typename T>
class StoreMemo {
 public:
  // What `read(conn)` answers for `question`: kept, or read now together with the version it
  // vouches for. Error: SQLite's text, or what `read` failed with.
  // REQUIRES: the caller holds the `conn` lock of `conn`, and keeps it until the answer is used
  // together with whatever else it read at the same moment.
  template <typename Read>
  [[nodiscard]] Result<T> get(db::Connection& conn, std::string_view question, Read&& read) {
    auto version = conn.store_version();
    if (!version) return fail(std::move(version.error()));
    auto kept = kept_.lock();
    if (!kept->value || kept->question != question || kept->version != *version) {
      kept->value.reset();
      Result<T> value = std::forward<Read>(read)(conn);
      if (!value) return value;
      kept->question = question;
      kept->version = *version;
      kept->value = std::move(*value);
    }
    return *kept->value;
  }

 private:
  struct Kept {
    std::string question;
    db::StoreVersion version;
    std::optional<T> value;
  };
  Guarded<Kept> kept_;
};

}  // namespace quorlane::reports
