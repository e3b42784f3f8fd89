#include "tracker/passive_activity.hpp"

#include <algorithm>
#include <string>

#include "common/text.hpp"
#include "tracker/parser/process_names.hpp"
#include "tracker/parser/site_texts.hpp"

namespace quorlane::tracker {
namespace {

namespace site = parser::site;

constexpr std::string_view kLockScreenPrograms[] = {"slock",
                                                    "i3lock",
                                                    "lockapp",
                                                    "logonui",
                                                    "screensaver",
                                                    "xscreensaver",
                                                    "light-locker",
                                                    "mate-screensaver",
                                                    "gnome-screensaver",
                                                    "xfce4-screensaver",
                                                    "cinnamon-screensaver"};

constexpr std::string_view kStreamingWords[] = {
    "youtube", "netflix",     "twitch",      "bilibili", "vimeo",  "dailymotion",
    "disney+", "disney plus", "prime video", "hulu",     "tiktok", "iqiyi",
    "wetv",    "vieon",       "fpt play",    "fptplay",  "tv360"};

constexpr std::string_view kMeetingWords[] = {"google meet",
                                              " | meet",
                                              " - meet",
                                              " – meet",
                                              " — meet",
                                              "cuộc họp trực tuyến",
                                              "microsoft teams",
                                              " | microsoft teams",
                                              " - microsoft teams",
                                              "zoom",
                                              "webex",
                                              "jitsi",
                                              site::kGoogleMeet,
                                              site::kMicrosoftTeams,
                                              site::kJitsiMeet,
                                              site::kMicrosoftTeamsPersonal};

constexpr std::string_view kMeetingTitleStarts[] = {"meet - ",     "meet – ",     "meet — ",
                                                    "meet: ",      "cuộc họp - ", "cuộc họp – ",
                                                    "cuộc họp — ", "cuộc họp: "};

// Words that count only when the browser shows the page full screen.
constexpr std::string_view kFullscreenVideoWords[] = {"video", "phim", "movie"};

constexpr std::string_view kMediaPrograms[] = {"vlc",
                                               "mpv",
                                               "gom",
                                               "kodi",
                                               "iina",
                                               "zoom",
                                               "gom64",
                                               "totem",
                                               "teams",
                                               "webex",
                                               "atmgr",
                                               "skype",
                                               "jitsi",
                                               "mpc-hc",
                                               "mpc-be",
                                               "parole",
                                               "netflix",
                                               "zoom.us",
                                               "msteams",
                                               "element",
                                               "mpc-hc64",
                                               "mpc-be64",
                                               "smplayer",
                                               "kmplayer",
                                               "wmplayer",
                                               "video.ui",
                                               "facetime",
                                               "ms-teams",
                                               "webexmta",
                                               "skypeapp",
                                               "potplayer",
                                               "celluloid",
                                               "wemeetapp",
                                               "kmplayer64",
                                               "potplayer64",
                                               "gotomeeting",
                                               "voovmeeting",
                                               "potplayermini",
                                               "potplayermini64",
                                               "microsoft teams",
                                               "ciscowebexstart",
                                               "quicktime player",
                                               "microsoft.media.player"};

constexpr std::string_view kCallTitleWords[] = {"zoom meeting", "google meet", "microsoft teams",
                                                "cuộc gọi",     "video call",  "voice call"};

template <std::size_t N>
bool equals_any(std::string_view s, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

template <std::size_t N>
bool contains_any(std::string_view s, const std::string_view (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list),
                     [s](std::string_view word) { return s.find(word) != std::string_view::npos; });
}

template <std::size_t N>
bool starts_with_any(std::string_view s, const std::string_view (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list),
                     [s](std::string_view start) { return s.starts_with(start); });
}

bool browser_shows_passive_page(std::string_view lt, bool fullscreen) {
  return contains_any(lt, kStreamingWords) || contains_any(lt, kMeetingWords) ||
         starts_with_any(lt, kMeetingTitleStarts) ||
         (fullscreen && contains_any(lt, kFullscreenVideoWords));
}

}  // namespace

bool is_passive_activity(std::string_view process_name, std::string_view window_title,
                         bool fullscreen) {
  const std::string p = parser::normalize_process_name(process_name);
  const std::string lt = text::to_lower(window_title);
  if (equals_any(p, kLockScreenPrograms)) return false;
  const bool browser =
      parser::is_browser_process(p) || parser::detect_browser_from_title(window_title);
  if (browser) return browser_shows_passive_page(lt, fullscreen);
  return equals_any(p, kMediaPrograms) || contains_any(lt, kCallTitleWords);
}

}  // namespace quorlane::tracker
