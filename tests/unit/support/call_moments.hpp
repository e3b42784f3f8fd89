#pragma once
// The file helpers' system calls with a moment before and after each one, for tests that stop or
// disturb a save at its Nth moment: `Moment` is called at each and counts them. A write takes at
// most `WriteStep` bytes, so that a long content takes several calls, as a slow disk makes it.
// Thread: the caller's; `Moment` keeps whatever count it needs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "common/file_util.hpp"

namespace quorlane::testing {

template <void (*Moment)(), typename Call>
auto around_moments(Call call) {
  Moment();
  auto result = call();
  Moment();
  return result;
}

template <void (*Moment)(), std::size_t WriteStep = std::numeric_limits<std::size_t>::max()>
files::AtomicWriteCalls calls_at_moments() {
  return {
      [](char* name) { return around_moments<Moment>([&] { return ::mkstemp(name); }); },
      [](int fd, const void* data, std::size_t size) {
        return around_moments<Moment>([&] { return ::write(fd, data, std::min(size, WriteStep)); });
      },
      [](int fd, mode_t mode) {
        return around_moments<Moment>([&] { return ::fchmod(fd, mode); });
      },
      [](int fd) { return around_moments<Moment>([&] { return ::fsync(fd); }); },
      [](int fd) { return around_moments<Moment>([&] { return ::close(fd); }); },
      [](const char* from, const char* to) {
        return around_moments<Moment>([&] { return ::rename(from, to); });
      },
      [](const char* from, const char* to) {
        return around_moments<Moment>([&] { return ::link(from, to); });
      },
  };
}

}  // namespace quorlane::testing
