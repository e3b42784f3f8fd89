#include "platform/instance_lock.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "common/file_util.hpp"
#include "common/request_reader.hpp"
#include "common/unique_fd.hpp"
#include "platform/wake_fd.hpp"

namespace quorlane::platform {
namespace {

constexpr std::string_view kLockFile = "quorlane.lock";
constexpr std::string_view kSocketFile = "quorlane.sock";
constexpr std::string_view kShowRequest = "show\n";
constexpr std::string_view kShownReply = "ok\n";
// How long either side waits for the other's line once connected.
constexpr int kLineWaitMs = 2000;
constexpr std::size_t kLineLimit = 16;
// Requests read side by side, so that a client that stays silent or sends slowly delays no other
// start for longer than its own time limit.
constexpr net::ReaderLimits kRequestLimits{kLineLimit, std::chrono::milliseconds(kLineWaitMs), 16};
// How long the listener waits for work before it looks at the stop flag again.
constexpr auto kIdleWait = std::chrono::seconds(60);
constexpr auto kRetryDelay = std::chrono::milliseconds(100);

using Fd = UniqueFd;

// The socket's address: its path when that fits, else the same file reached through the open
// folder `folder_fd`, whose path under /proc is always short.
sockaddr_un socket_address(const std::filesystem::path& folder, int folder_fd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (folder / kSocketFile).string();
  if (path.size() >= sizeof address.sun_path) {
    path = "/proc/self/fd/" + std::to_string(folder_fd) + "/" + std::string(kSocketFile);
  }
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path));
  return address;
}

Fd open_folder(const std::filesystem::path& folder) {
  return Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Waits for a line of at most 16 bytes on `fd`; empty when none came in time.
std::string read_line(int fd) {
  std::string line;
  while (line.size() < kLineLimit && !line.ends_with('\n')) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kLineWaitMs) <= 0) return {};
    char c = 0;
    if (::read(fd, &c, 1) != 1) return {};
    line.push_back(c);
  }
  return line;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Only a process of this user may ask.
bool peer_is_same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Answers the show requests whose reading ended and closes every ended connection on return, so
// that none stays open while the listener waits. False when accepting failed.
bool answer_ended(net::RequestReader& reader, const std::function<void()>& on_show) {
  auto ended = reader.step();
  if (!ended) return false;
  for (const auto& request : *ended) {
    if (request.bytes != kShowRequest) continue;
    on_show();
    (void)write_all(request.fd.get(), kShownReply);
  }
  return true;
}

}  // namespace

struct InstanceLock::State {
  Fd lock_fd;
  Fd folder_fd;
  Fd listen_fd;
  WakeFd stop;
  std::atomic<bool> stopping = false;
  std::filesystem::path folder;
};

Result<std::optional<std::unique_ptr<InstanceLock>>> InstanceLock::acquire(
    const std::filesystem::path& folder) {
  if (auto made = files::create_private_folders(folder); !made) return fail(made.error());
  auto state = std::make_shared<State>();
  state->folder = folder;
  state->lock_fd = Fd(::open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!state->lock_fd.valid()) return fail(files::os_error_text(errno));
  if (::flock(state->lock_fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<std::unique_ptr<InstanceLock>>{};
    return fail(files::os_error_text(errno));
  }
  state->folder_fd = open_folder(folder);
  return std::optional(std::unique_ptr<InstanceLock>(new InstanceLock(std::move(state))));
}

InstanceLock::~InstanceLock() {
  state_->stopping = true;
  state_->stop.signal();
  // Still holding the lock, no later holder can have bound a socket of its own yet. The lock file
  // stays: removing a locked file would let two starts lock two different files.
  if (state_->listen_fd.valid())
    (void)::unlinkat(state_->folder_fd.get(), std::string(kSocketFile).c_str(), 0);
  state_->lock_fd = Fd();
}

Result<void> InstanceLock::serve(std::function<void()> on_show) {
  State& s = *state_;
  s.listen_fd = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s.listen_fd.valid()) return fail(files::os_error_text(errno));
  const sockaddr_un address = socket_address(s.folder, s.folder_fd.get());
  // Holding the lock, any socket file here was left by an earlier holder.
  ::unlink(address.sun_path);
  if (::bind(s.listen_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(s.listen_fd.get(), SOMAXCONN) != 0) {
    return fail(files::os_error_text(errno));
  }
  std::thread([state = state_, on_show = std::move(on_show)] {
    net::RequestReader reader(state->listen_fd.get(), kRequestLimits, peer_is_same_user);
    while (!state->stopping) {
      if (!answer_ended(reader, on_show)) {
        // Out of descriptors or the like: try again later instead of spinning.
        std::this_thread::sleep_for(kRetryDelay);
        continue;
      }
      reader.wait(kIdleWait, state->stop.fd());
    }
  }).detach();
  return {};
}

bool ask_running_instance_to_show(const std::filesystem::path& folder,
                                  std::chrono::milliseconds patience) {
  const Fd folder_fd = open_folder(folder);
  const sockaddr_un address = socket_address(folder, folder_fd.get());
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return false;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return write_all(fd.get(), kShowRequest) && read_line(fd.get()) == kShownReply;
    }
    // The running one may hold the lock but not listen yet.
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(kRetryDelay);
  }
}

}  // namespace quorlane::platform
