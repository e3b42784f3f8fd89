/*
 * Checks the process-wide tracker slots. One is the channel that send_tracker_event writes to,
 * another is the idle threshold shared with TrackerControl copies, and the last is the last
 * sample. Sending with no channel installed, or to a channel whose receiver closed, drops the
 * event without error.
 */
#include "tracker/tracker_state.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quorlane::tracker {
namespace {

// Each test runs in its own process (CTest), so the process-wide slots start fresh.

TEST(TrackerStateTest, EventSentBeforeInstallIsDroppedQuietly) {
  // No channel is installed yet, so this event must not turn up in the channel installed next.
  send_tracker_event(IdleStarted{100});
  auto channel = std::make_shared<TrackerChannel>();
  install_tracker_sender(channel);
  send_tracker_event(IdleEnded{200});
  EXPECT_EQ(channel->try_receive(), TrackerEvent(IdleEnded{200}));
  EXPECT_EQ(channel->try_receive(), std::nullopt);
}

TEST(TrackerStateTest, EventsArriveInOrderAndReinstallReplacesTheEnd) {
  auto first = std::make_shared<TrackerChannel>();
  install_tracker_sender(first);
  send_tracker_event(Sample{"code.exe", "main.cpp", "normal", 1, 2});
  send_tracker_event(Away{"screen_locked", 2});
  auto second = std::make_shared<TrackerChannel>();
  // Installing replaces the target: the first channel keeps its two events and gets no more.
  install_tracker_sender(second);
  send_tracker_event(IdleStarted{3});

  EXPECT_EQ(first->try_receive(), TrackerEvent(Sample{"code.exe", "main.cpp", "normal", 1, 2}));
  EXPECT_EQ(first->try_receive(), TrackerEvent(Away{"screen_locked", 2}));
  EXPECT_EQ(first->try_receive(), std::nullopt);
  EXPECT_EQ(second->try_receive(), TrackerEvent(IdleStarted{3}));
}

TEST(TrackerStateTest, SendAfterReceiverGoneIsDropped) {
  auto channel = std::make_shared<TrackerChannel>();
  install_tracker_sender(channel);
  // Closing the receiving end turns the next send into a silent drop rather than a queued event.
  channel->close_receiver();
  send_tracker_event(IdleStarted{1});
  EXPECT_EQ(channel->try_receive(), std::nullopt);
}

TEST(TrackerStateTest, ThresholdIsStoredInBothCopies) {
  TrackerControl control;
  // A fresh control is not running, and both threshold copies start at 30.
  EXPECT_FALSE(control.running->load());
  EXPECT_EQ(*idle_threshold().lock(), 30u);
  EXPECT_EQ(*control.idle_threshold_seconds->lock(), 30u);

  // The copy shares the threshold object, so storing 300 through control shows in the copy and in
  // the global slot.
  TrackerControl shared_copy = control;
  store_idle_threshold(control, 300);
  EXPECT_EQ(*idle_threshold().lock(), 300u);
  EXPECT_EQ(*shared_copy.idle_threshold_seconds->lock(), 300u);
}

TEST(TrackerStateTest, ClearingLastSampleEmptiesBothTexts) {
  *last_sample().lock() = LastSample{"code.exe", "main.cpp"};
  clear_last_sample();
  auto sample = last_sample().lock();
  EXPECT_TRUE(sample->process_name.empty());
  EXPECT_TRUE(sample->window_title.empty());
}

}  // namespace
}  // namespace quorlane::tracker
