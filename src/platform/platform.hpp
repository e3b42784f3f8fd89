#pragma once
// Everything the program asks of the machine, in one bundle handed down from the process entry:
// the clock, the desktop's window facts and events, session events, the application-data folders,
// autostart, the URL opener, and where the running executable is. main.cpp fills it with the Linux
// backends, the harness and the tests with fakes. The bundle only points: whoever fills it owns
// the objects and keeps them for the life of the process.
// Thread: the pointers never change after start-up; each object states its own thread rules.
#include <filesystem>
#include <optional>

#include "common/clock.hpp"

namespace quorlane::platform {

class Desktop;
class SessionEventSource;
class KnownFolders;
class Autostart;
class UrlOpener;

struct Platform {
  const Clock* clock = nullptr;
  Desktop* desktop = nullptr;
  SessionEventSource* session_events = nullptr;  // lock, unlock, suspend, resume
  const KnownFolders* folders = nullptr;
  Autostart* autostart = nullptr;
  UrlOpener* url_opener = nullptr;
  // The running executable; none when it is not known (the harness leaves it out so that nothing
  // beside its binary is looked at).
  std::optional<std::filesystem::path> executable;
};

}  // namespace quorlane::platform
