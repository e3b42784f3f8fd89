#pragma once
// Tells the user when the store cannot write what the tracker records (a full disk, a read-only
// or damaged database file), without flooding: per kind of failure (SQLite's message) the first
// one in full, then a count at 10, 100, 1000, ... failures, and a line with the total when a
// write succeeds again. Each line goes to standard error and is appended to a log file beside
// the database when one is set (which may itself fail on a full disk; standard error remains).
// Thread: any; one mutex guards the counts and the writing of a line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.hpp"

namespace quorlane::db {

// The log file's name, in the database's folder.
inline constexpr std::string_view kWriteFailureLogName = "write_errors.log";

class WriteFailureLog {
 public:
  // Lines are stamped with `clock`'s time (UTC); `clock` must outlive the log.
  explicit WriteFailureLog(const Clock& clock) : clock_(clock) {}

  // Also appends lines to `file` (created with mode 0600 when missing).
  void set_file(std::filesystem::path file);

  // A write of the store failed with `error` (SQLite's message).
  void failed(std::string_view error);
  // A write of the store succeeded: failures counted since the last success are reported once.
  void succeeded();

  // Failures of every kind since the last success.
  [[nodiscard]] std::uint64_t failing_writes() const;

 private:
  void write_line(const std::string& text);  // REQUIRES: mutex_ held

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> file_;                 // guarded by mutex_
  std::map<std::string, std::uint64_t, std::less<>> counts_;  // guarded by mutex_
};

}  // namespace quorlane::db
