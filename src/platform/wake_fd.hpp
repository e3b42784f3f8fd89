#pragma once
// A descriptor that one thread makes readable to wake another out of poll(): the quit signal of
// the session listener and the doorbell of the scripted event sources.
// Thread: `signal` from any thread; `fd` and `drain` from the waiting thread.
namespace quorlane::platform {

class WakeFd {
 public:
  // Opens a non-blocking eventfd; `fd()` is -1 if the system refused one.
  WakeFd();
  ~WakeFd();
  WakeFd(const WakeFd&) = delete;
  WakeFd& operator=(const WakeFd&) = delete;

  // The descriptor to wait on for readability.
  [[nodiscard]] int fd() const { return fd_; }
  // Makes the descriptor readable until the next `drain`.
  void signal();
  // Makes it unreadable again.
  void drain();

 private:
  int fd_ = -1;
};

}  // namespace quorlane::platform
