#pragma once
// The tracker's process-wide state: the sending slot of the tracker channel through which every
// producer sends, the pair last accepted by the sample handler, the sample handler's copy of the
// idle threshold and the three session flags; plus `TrackerControl`, the record start-up hands to
// the tracker's threads.
// Thread: any. Each slot has its own mutex; no function here holds two of them at once. Lock order:
// the producers hold `last_sample()` while they send, so that what the sample handler remembers
// and what the channel carries change together; the sender slot is never held while
// `last_sample()` is taken.
// Everything lives for the whole process and is never destroyed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/guarded.hpp"
#include "tracker/tracker_channel.hpp"
#include "tracker/tracker_event.hpp"

namespace quorlane::tracker {

// The idle threshold before any setting has been read.
inline constexpr std::uint64_t kDefaultIdleThresholdSeconds = 30;

// Built by start-up and kept in the application state; copies share both cells.
struct TrackerControl {
  // Set once by start-up before the listener and idle-poll threads start; never cleared.
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  // The idle threshold as the idle poll reads it on each pass.
  Shared<std::uint64_t> idle_threshold_seconds =
      make_shared_cell<std::uint64_t>(kDefaultIdleThresholdSeconds);
};

// The (process, title) pair last accepted by the sample handler; empty texts when cleared.
struct LastSample {
  std::string process_name;
  std::string window_title;
};

// Puts the sending end of the tracker channel into the process-wide slot, releasing any end it
// held. Called by start-up only, before any tracker thread runs.
void install_tracker_sender(std::shared_ptr<TrackerChannel> channel);

// Sends one event through the installed end. The event is dropped without a report when nothing is
// installed yet or the receiver has gone. Never blocks on the consumer.
// REQUIRES: the sender slot not held by the caller (`last_sample()` may be).
void send_tracker_event(TrackerEvent event);

// The pair last accepted by the sample handler (initially two empty texts).
[[nodiscard]] Guarded<LastSample>& last_sample();

// Sets both texts of `last_sample()` empty, so that the next sample is taken as new.
void clear_last_sample();

// The sample handler's copy of the idle threshold in seconds (initially 30).
[[nodiscard]] Guarded<std::uint64_t>& idle_threshold();

// Writes the idle threshold to both copies: the sample handler's and the idle poll's in `control`.
// The two locks are taken one after the other, never together.
void store_idle_threshold(TrackerControl& control, std::uint64_t seconds);

// The session is locked: set on lock, cleared on unlock.
[[nodiscard]] std::atomic<bool>& screen_locked();
// The system is suspended: set on the suspend notice, cleared on resume.
[[nodiscard]] std::atomic<bool>& system_sleeping();
// A lock, unlock, suspend or resume happened since the idle poll last looked; the idle poll reads
// and clears it with one exchange.
[[nodiscard]] std::atomic<bool>& sampling_interrupted();

}  // namespace quorlane::tracker
