#include "platform/instance_lock.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/unique_fd.hpp"
#include "support/test_support.hpp"

namespace quorlane::platform {
namespace {

using namespace std::chrono_literals;

// Counts the show requests the listener passed on (before it answered them).
class ShowCounter {
 public:
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++shown_;
    };
  }
  int shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  std::mutex mutex_;
  int shown_ = 0;
};

// A client connected to the socket of `folder` (or, with `bind_instead`, a socket bound there and
// then dropped without removing its file, as a crashed holder leaves it).
UniqueFd connect_to(const std::filesystem::path& folder, bool bind_instead = false) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder / "quorlane.sock").string();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const auto* at = reinterpret_cast<const sockaddr*>(&address);
  const int done =
      bind_instead ? ::bind(fd.get(), at, sizeof address) : ::connect(fd.get(), at, sizeof address);
  return done == 0 ? std::move(fd) : UniqueFd();
}

std::unique_ptr<InstanceLock> take(const std::filesystem::path& folder) {
  auto lock = InstanceLock::acquire(folder);
  EXPECT_TRUE(lock.has_value()) << lock.error();
  if (!lock || !*lock) return nullptr;
  return std::move(**lock);
}

// Every second start recorded everything a second time; only the first start of a data folder may
// run, and a later one reaches it to bring its window back.
TEST(InstanceLockTest, OnlyTheFirstStartOfAFolderRunsAndLaterOnesReachIt) {
  // A short folder, and one whose socket path is too long for a socket address.
  testing::TempDir dir;
  const std::filesystem::path folders[] = {
      dir.path() / "Quorlane",
      dir.path() / std::string(120, 'd') / "Quorlane",
  };
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.string().size());
    auto first = take(folder);
    ASSERT_NE(first, nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto second = InstanceLock::acquire(folder);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->has_value());

    ShowCounter counter;
    ASSERT_TRUE(first->serve(counter.callback()).has_value());
    EXPECT_TRUE(ask_running_instance_to_show(folder));
    EXPECT_TRUE(ask_running_instance_to_show(folder));
    EXPECT_EQ(counter.shown(), 2);
  }
}

// A clean quit left quorlane.sock in the data folder.
TEST(InstanceLockTest, ACleanEndRemovesTheSocketAndTheNextHolderReplacesAStaleOne) {
  testing::TempDir dir;
  const auto folder = dir.path() / "Quorlane";
  ShowCounter before;
  {
    auto first = take(folder);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->serve(before.callback()).has_value());
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "quorlane.sock"));
  EXPECT_TRUE(std::filesystem::exists(folder / "quorlane.lock"));  // the lock file stays
  // A holder that crashed leaves its socket file behind.
  {
    const UniqueFd stale = connect_to(folder, /*bind_instead=*/true);
    ASSERT_TRUE(stale.valid());
  }
  ASSERT_TRUE(std::filesystem::exists(folder / "quorlane.sock"));
  auto next = take(folder);
  ASSERT_NE(next, nullptr);
  ShowCounter after;
  ASSERT_TRUE(next->serve(after.callback()).has_value());
  EXPECT_TRUE(ask_running_instance_to_show(folder));
  EXPECT_EQ(after.shown(), 1);
  EXPECT_EQ(before.shown(), 0);
}

// Requests were read one at a time, each waited for up to 2 s: a local client that connected and
// said nothing, or sent its line slowly, made a second start fail to bring the window back.
TEST(InstanceLockTest, SilentAndUnfinishedClientsHoldNoOtherStartBack) {
  testing::TempDir dir;
  const auto folder = dir.path() / "Quorlane";
  auto holder = take(folder);
  ASSERT_NE(holder, nullptr);
  ShowCounter counter;
  ASSERT_TRUE(holder->serve(counter.callback()).has_value());
  std::vector<UniqueFd> idle;
  idle.reserve(21);
  for (int i = 0; i < 20; ++i) idle.push_back(connect_to(folder));
  idle.push_back(connect_to(folder));
  ASSERT_EQ(::send(idle.back().get(), "sh", 2, MSG_NOSIGNAL), 2);
  for (const auto& fd : idle) ASSERT_TRUE(fd.valid());
  EXPECT_TRUE(ask_running_instance_to_show(folder, 0ms));
  EXPECT_EQ(counter.shown(), 1);
}

// Reads what `fd` receives until the peer closes it; none when it is still open after `patience`.
std::optional<std::string> read_until_closed(int fd, std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  std::string received;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      return std::nullopt;
    }
    char chunk[64];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return received;
    received.append(chunk, static_cast<std::size_t>(n));
  }
}

// Ended connections stayed open while the listener waited for the next one, up to a minute: an
// answered start and a silent client that reached its 2 s limit were both kept open.
TEST(InstanceLockTest, EndedConnectionsCloseAtOnce) {
  testing::TempDir dir;
  const auto folder = dir.path() / "Quorlane";
  auto holder = take(folder);
  ASSERT_NE(holder, nullptr);
  ShowCounter counter;
  ASSERT_TRUE(holder->serve(counter.callback()).has_value());

  const UniqueFd asking = connect_to(folder);
  ASSERT_TRUE(asking.valid());
  ASSERT_EQ(::send(asking.get(), "show\n", 5, MSG_NOSIGNAL), 5);
  EXPECT_EQ(read_until_closed(asking.get(), 20s), "ok\n");
  EXPECT_EQ(counter.shown(), 1);

  const UniqueFd silent = connect_to(folder);
  ASSERT_TRUE(silent.valid());
  EXPECT_EQ(read_until_closed(silent.get(), 20s), "");
}

TEST(InstanceLockTest, AskingFailsWhenNobodyListens) {
  testing::TempDir dir;
  const auto folder = dir.path() / "Quorlane";
  EXPECT_FALSE(ask_running_instance_to_show(folder, 0ms));  // no folder at all
  auto holder = take(folder);
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(ask_running_instance_to_show(folder, 0ms));  // held, not yet listening
}

TEST(InstanceLockTest, AFolderThatCannotBeMadeIsAnError) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  const auto lock = InstanceLock::acquire(dir.path() / "file" / "Quorlane");
  ASSERT_FALSE(lock.has_value());
  EXPECT_NE(lock.error().find("os error"), std::string::npos) << lock.error();
}

}  // namespace
}  // namespace quorlane::platform
