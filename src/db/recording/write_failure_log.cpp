/*
 * Counts write failures per message in a map and decides from each new count whether a line is
 * due; succeeded reports every counted kind once and empties the map, so counting starts over.
 * Lines are written while the mutex is held, so lines from this log never interleave.
 */
#include "db/recording/write_failure_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iostream>

namespace quorlane::db {
namespace {

// Whether `count` failures of one kind deserve a line: the first, then each power of ten.
bool worth_a_line(std::uint64_t count) {
  if (count == 1) return true;
  while (count % 10 == 0) count /= 10;
  return count == 1;
}

std::string utc_stamp(std::int64_t epoch_ms) {
  // Rounds toward negative infinity so times before 1970 get the right second: -1500 ms gives -1 -
  // 1 = -2 s, not -1.
  const std::int64_t seconds = epoch_ms / 1000 - (epoch_ms % 1000 < 0 ? 1 : 0);
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  char buf[40];
  if (gmtime_r(&t, &tm) == nullptr ||
      std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) {
    return std::to_string(epoch_ms);
  }
  return buf;
}

}  // namespace

void WriteFailureLog::set_file(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

void WriteFailureLog::failed(std::string_view error) {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(error);
  // The map compares with std::less<>, so the view is looked up directly and a string is built
  // only for a new kind.
  if (it == counts_.end()) it = counts_.emplace(std::string(error), 0).first;
  const std::uint64_t count = ++it->second;
  if (!worth_a_line(count)) return;
  if (count == 1) {
    write_line("could not store activity: " + it->first);
  } else {
    write_line("could not store activity: " + it->first + " (" + std::to_string(count) +
               " failed writes so far)");
  }
}

void WriteFailureLog::succeeded() {
  std::lock_guard lock(mutex_);
  if (counts_.empty()) return;
  for (const auto& [error, count] : counts_) {
    write_line("recording resumed after " + std::to_string(count) + " failed writes: " + error);
  }
  counts_.clear();
}

std::uint64_t WriteFailureLog::failing_writes() const {
  std::lock_guard lock(mutex_);
  std::uint64_t total = 0;
  for (const auto& [error, count] : counts_) total += count;
  return total;
}

void WriteFailureLog::write_line(const std::string& text) {
  const std::string line = utc_stamp(clock_.now_ms()) + " " + text + "\n";
  std::cerr << line << std::flush;
  if (!file_) return;
  // The file is opened for each line, so a later set_file takes effect on the next line.
  const int fd = ::open(file_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // A short or failed write is accepted: standard error already has the line.
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace quorlane::db
