#pragma once
// One running program per data folder. The first start holds an advisory lock on "quorlane.lock"
// in the folder and listens on the UNIX socket "quorlane.sock" beside it; a later start finds the
// lock taken, asks the running one over the socket to show its window, and ends. Both files live in
// the private (0700) data folder, and the listener serves only peers of the same user, reading
// their requests side by side so that a silent or slow one delays no other. The lock goes with the
// process, however it ends; a clean end (destroying the holder) also removes the socket, and a
// socket file left behind by a crash is replaced by the next holder. The lock file itself stays.
// Thread: `acquire` and `ask_running_instance_to_show` from any thread; `serve` once, after which
// the listener thread runs for the life of the lock.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "common/result.hpp"

namespace quorlane::platform {

class InstanceLock {
 public:
  // Takes the lock of `folder`, creating the folder (mode 0700) and the lock file (0600) when
  // missing. Returns the held lock, or none when another process holds it; an error text when the
  // folder or the lock file cannot be made.
  [[nodiscard]] static Result<std::optional<std::unique_ptr<InstanceLock>>> acquire(
      const std::filesystem::path& folder);

  // Stops listening, removes the socket file it bound and releases the lock.
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Starts listening: `on_show` runs on the listener's thread for every later start that asks.
  // Returns the error text when the socket cannot be set up. REQUIRES: called once.
  [[nodiscard]] Result<void> serve(std::function<void()> on_show);

 private:
  struct State;
  explicit InstanceLock(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// Asks the process holding the lock of `folder` to show its window, trying again for up to
// `patience` while it is still starting up. True once it confirmed.
[[nodiscard]] bool ask_running_instance_to_show(
    const std::filesystem::path& folder,
    std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace quorlane::platform
