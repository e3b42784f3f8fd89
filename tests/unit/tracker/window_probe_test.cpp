/*
 * Tests probe_foreground_window and is_fullscreen_window against the fake desktop from
 * TrackerTest. The probe turns a window into a process file name and a title. It refuses a window
 * that is hidden, minimised, too small, cloaked, ownerless or of a shell or desktop kind, or that
 * belongs to a shell helper without a title. Texts are cut to fixed unit counts, and ill-formed
 * bytes become U+FFFD. Each case starts from a window that passes every rule and changes one
 * property.
 */
#include "tracker/window_probe.hpp"

#include <functional>
#include <string>

#include "tracker_fixture.hpp"

namespace quorlane::tracker {
namespace {

using platform::FakeWindow;
using platform::ImageError;
using platform::WindowRect;

// Window id and owning process used by every probe in this file.
constexpr platform::WindowId kProbed = 7;
constexpr std::uint32_t kPid = 700;

class WindowProbeTest : public TrackerTest {
 protected:
  // Puts window kProbed of process kPid, executable `image`, shaped by `shape`, and probes it.
  std::optional<ProbedWindow> probe(const std::function<void(FakeWindow&)>& shape,
                                    std::expected<std::string, ImageError> image = "/usr/bin/app") {
    // The base window is visible, titled, of an ordinary class and owned by kPid, so it is
    // accepted unless `shape` changes something.
    FakeWindow window{.title = "Report", .class_name = "Plain", .pid = kPid};
    shape(window);
    desktop_.put_window(kProbed, window);
    desktop_.set_process_image(kPid, std::move(image));
    return probe_foreground_window(desktop_, kProbed);
  }
  std::optional<ProbedWindow> probe_titled(std::string title) {
    return probe([&](FakeWindow& w) { w.title = std::move(title); });
  }
};

// The process name is the last path component with its case kept, and the blanks around the title
// stay.
TEST_F(WindowProbeTest, GivesTheExecutableFileNameAsFoundAndTheUntrimmedTitle) {
  EXPECT_EQ(probe([](FakeWindow& w) { w.title = "  Q3 plan  "; }, "/opt/Office/WORD.EXE"),
            (ProbedWindow{.process_name = "WORD.EXE", .window_title = "  Q3 plan  "}));
  EXPECT_EQ(probe_foreground_window(desktop_, platform::kNoWindow), std::nullopt);
}

TEST_F(WindowProbeTest, RefusesWhatIsNoUserActivity) {
  struct Case {
    const char* name;
    std::function<void(FakeWindow&)> shape;
    std::string image;
    bool refused;
  };
  const auto titled = [](const char* title, const char* class_name = "Plain") {
    return [=](FakeWindow& w) {
      w.title = title;
      w.class_name = class_name;
    };
  };
  const auto sized = [](std::int32_t width, std::int32_t height) {
    return [=](FakeWindow& w) {
      w.rect = WindowRect{.left = 5, .top = 5, .right = 5 + width, .bottom = 5 + height};
    };
  };
  const std::string app = "/usr/bin/app";
  // The sizes show the limit: 49 pixels in either direction is refused, while 50 by 50 is kept.
  // Executable names match whatever their case (explorer.exe and Explorer.EXE). Class words such
  // as Worker match only in their own case, so messageworker is kept. An unknown cloaking state is
  // not a refusal.
  const Case cases[] = {
      {"hidden", [](FakeWindow& w) { w.visible = false; }, app, true},
      {"minimised", [](FakeWindow& w) { w.minimized = true; }, app, true},
      {"49 wide", sized(49, 300), app, true},
      {"49 high", sized(300, 49), app, true},
      {"50 x 50", sized(50, 50), app, false},
      {"cloaked", [](FakeWindow& w) { w.cloaked = true; }, app, true},
      {"cloaking unknown", [](FakeWindow& w) { w.cloaked = std::nullopt; }, app, false},
      {"no owner", [](FakeWindow& w) { w.pid = 0; }, app, true},
      {"task view with blanks", titled("  Task View "), app, true},
      {"title only starting so", titled("Task View notes"), app, false},
      {"tray overflow", titled("System tray overflow window."), app, true},
      {"shell class", titled("", "Shell_TrayWnd"), app, true},
      {"desktop untitled", titled(""), "/x/explorer.exe", true},
      {"desktop by title", titled("Program Manager"), "/x/Explorer.EXE", true},
      {"desktop by class", titled("Desk", "WorkerW"), "/x/explorer.exe", true},
      {"file browser", titled("Documents", "CabinetWClass"), "/x/explorer.exe", false},
      {"untitled shell host", titled(""), "/x/SearchHost.exe", true},
      {"titled shell host", titled("Search"), "/x/SearchHost.exe", false},
      {"untitled sync client", titled(""), "/x/OneDrive.exe", true},
      {"sync message window", titled("Sync", "OneDriveMessageWnd"), "/x/onedrive.exe", true},
      {"sync worker window", titled("Sync", "DropboxWorker"), "/x/dropbox.exe", true},
      {"sync client window", titled("Dropbox", "DropboxMain"), "/x/dropbox.exe", false},
      {"lower-case class words", titled("Sync", "messageworker"), "/x/dropbox.exe", false},
  };
  for (const Case& c : cases) {
    // A refusal is an empty optional, and the case name labels a failing expectation.
    EXPECT_EQ(!probe(c.shape, c.image).has_value(), c.refused) << c.name;
  }
}

// Clicking the desktop or a panel used to record the desktop program or the panel as work.
TEST_F(WindowProbeTest, RefusesTheLinuxDesktopsOwnWindowsByType) {
  using platform::WindowType;
  // Normal, dialog, utility and toolbar windows count as activity, and every other listed type is
  // refused. The executable stays fixed, so only the type decides.
  const std::pair<WindowType, bool> cases[] = {
      {WindowType::normal, false},    {WindowType::dialog, false},
      {WindowType::utility, false},   {WindowType::toolbar, false},
      {WindowType::desktop, true},    {WindowType::dock, true},
      {WindowType::splash, true},     {WindowType::notification, true},
      {WindowType::menu, true},       {WindowType::dropdown_menu, true},
      {WindowType::popup_menu, true}, {WindowType::tooltip, true},
      {WindowType::combo, true},
  };
  for (const auto& [type, refused] : cases) {
    const auto probed = probe([type](FakeWindow& w) { w.type = type; }, "/usr/bin/tint2");
    EXPECT_EQ(!probed.has_value(), refused) << static_cast<int>(type);
  }
}

TEST_F(WindowProbeTest, NamesProcessesWhoseExecutableIsUnknown) {
  const auto plain = [](FakeWindow&) {};
  // An image that cannot be opened is named system.exe. A read failure, an empty path or a path
  // ending in a separator gives unknown.exe.
  const std::pair<std::expected<std::string, ImageError>, std::string> cases[] = {
      {std::unexpected(ImageError::cannot_open), "system.exe"},
      {std::unexpected(ImageError::cannot_read), "unknown.exe"},
      {"", "unknown.exe"},
      {"/opt/tools/", "unknown.exe"},
      {"/opt/" + std::string(1013, 'p') + "/a.out", "unknown.exe"},  // 1024 units: too long
      {"/opt/" + std::string(1012, 'p') + "/a.out", "a.out"},        // 1023 units: fits
      {"/usr/bin/caf\xE9", "caf\xEF\xBF\xBD"},  // an ill-formed byte becomes U+FFFD
  };
  for (const auto& [image, name] : cases) {
    const auto probed = probe(plain, image);
    // Stops the case here, since a refused window would leave nothing to dereference.
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->process_name, name);
  }
}

TEST_F(WindowProbeTest, CutsTextsToTheLengthsOfTheOriginalBuffers) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // Titles keep at most 1023 UTF-16 units. 1021 letters plus a two-unit emoji fill them exactly,
  // so the b is dropped. 1022 letters leave room for only half the emoji, which becomes U+FFFD.
  const std::pair<std::string, std::string> titles[] = {
      {std::string(1500, 'a'), std::string(1023, 'a')},
      {std::string(1021, 'a') + emoji + "b", std::string(1021, 'a') + emoji},
      {std::string(1022, 'a') + emoji, std::string(1022, 'a') + "\xEF\xBF\xBD"},
      {"bad \xC3 byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& [title, kept] : titles) EXPECT_EQ(probe_titled(title)->window_title, kept);

  // Only the first 255 units of the class name are looked at.
  const auto long_class = [](std::size_t filler) {
    return [=](FakeWindow& w) {
      w.title = "Sync";
      w.class_name = std::string(filler, 'x') + "Worker";
    };
  };
  EXPECT_FALSE(probe(long_class(249), "/x/dropbox.exe").has_value());
  EXPECT_TRUE(probe(long_class(250), "/x/dropbox.exe").has_value());
}

TEST_F(WindowProbeTest, AWindowThatDoesNotAnswerIsUntitled) {
  // A title that does not answer reads as empty. For an explorer.exe window, that means the
  // untitled desktop and a refusal.
  EXPECT_EQ(probe([](FakeWindow& w) { w.title_hangs = true; })->window_title, "");
  EXPECT_FALSE(probe([](FakeWindow& w) { w.title_hangs = true; }, "/x/explorer.exe").has_value());
}

TEST_F(WindowProbeTest, FullScreenMeansUncaptionedAndAtLeastTheScreenAnywhere) {
  struct Case {
    const char* name;
    std::function<void(FakeWindow&)> shape;
    bool fullscreen;
  };
  const auto covering = [](std::int32_t left, std::int32_t width, std::int32_t height) {
    return [=](FakeWindow& w) {
      w.caption = false;
      w.rect = WindowRect{.left = left, .top = 0, .right = left + width, .bottom = height};
    };
  };
  // The fake screen is 1920 by 1080 here. The size must reach it in both directions wherever the
  // window sits, so a left edge at 1920 or -8 still counts, while 1919 wide does not.
  const Case cases[] = {
      {"covers the screen", covering(0, 1920, 1080), true},
      {"on another monitor", covering(1920, 1920, 1080), true},
      {"larger", covering(-8, 1936, 1096), true},
      {"a pixel short", covering(0, 1919, 1080), false},
      {"captioned",
       [](FakeWindow& w) {
         // Caption stays at its default, so this covering window is captioned and not full screen.
         w.rect = WindowRect{0, 0, 1920, 1080};
       },
       false},
      {"minimised",
       [&](FakeWindow& w) {
         covering(0, 1920, 1080)(w);
         w.minimized = true;
       },
       false},
      {"hidden",
       [&](FakeWindow& w) {
         covering(0, 1920, 1080)(w);
         w.visible = false;
       },
       false},
  };
  for (const Case& c : cases) {
    // Starts from a default window with only the owner set, unlike the probe fixture's base
    // window.
    FakeWindow window;
    window.pid = kPid;
    c.shape(window);
    desktop_.put_window(kProbed, window);
    EXPECT_EQ(is_fullscreen_window(desktop_, kProbed), c.fullscreen) << c.name;
  }
  FakeWindow covering_all;
  covering_all.pid = kPid;
  covering(0, 1920, 1080)(covering_all);
  desktop_.put_window(kProbed, covering_all);
  // With no known screen size, even a covering window is not full screen.
  desktop_.set_screen_size(std::nullopt);
  EXPECT_FALSE(is_fullscreen_window(desktop_, kProbed));
  EXPECT_FALSE(is_fullscreen_window(desktop_, platform::kNoWindow));
}

}  // namespace
}  // namespace quorlane::tracker
