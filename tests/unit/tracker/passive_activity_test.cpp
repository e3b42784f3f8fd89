#include "tracker/passive_activity.hpp"

#include <gtest/gtest.h>

namespace quorlane::tracker {
namespace {

TEST(PassiveActivityTest, VideosAndCallsCountAndLockScreensNever) {
  struct Case {
    const char* process;
    const char* title;
    bool fullscreen;
    bool passive;
  };
  const Case cases[] = {
      // Media and meeting programs, whatever their title.
      {"vlc.exe", "anything", false, true},
      {"/usr/bin/vlc", "", false, true},
      {"Teams.exe", "", false, true},
      {"Microsoft Teams.exe", "Chat", false, true},
      // Other programs only through a call in the title.
      {"notepad.exe", "Microsoft Teams call notes", false, true},
      {"notepad.exe", "Cuộc gọi video", false, true},
      {"notepad.exe", "zoom lens review", false, false},
      {"notepad.exe", "A YouTube script", true, false},
      // Lock screens are never passive.
      {"i3lock", "YouTube", false, false},
      {"xscreensaver", "video call", true, false},
      // Browsers: streaming and meeting sites, meeting title starts, and full-screen films.
      {"chrome", "Lo-fi - YouTube - Google Chrome", false, true},
      {"chrome", "zoom lens review - Google Chrome", false, true},
      {"firefox", "Meet - abc-defg-hij", false, true},
      {"firefox", "Cuộc họp: Weekly", false, true},
      {"firefox", "meet.google.com is sharing your screen", false, true},
      {"firefox", "teams.live.com", false, true},
      {"firefox", "meet.jit.si/standup", false, true},
      {"chrome", "Docs - Google Chrome", false, false},
      {"chrome", "Movie night - Google Chrome", false, false},
      {"chrome", "Movie night - Google Chrome", true, true},
      {"chrome", "Phim hay", true, true},
      {"chrome", "Meeting notes", false, false},
      // A process that is no browser shows a browser by its title ending.
      {"unknown.exe", "Twitch - Google Chrome", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_passive_activity(c.process, c.title, c.fullscreen), c.passive)
        << c.process << " | " << c.title << " | " << c.fullscreen;
  }
}

}  // namespace
}  // namespace quorlane::tracker
