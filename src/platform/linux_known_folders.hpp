#pragma once
// The XDG base folders standing in for the application-data folders: $XDG_DATA_HOME (else
// $HOME/.local/share) as the local one, $XDG_CONFIG_HOME (else $HOME/.config) as the roaming one.
// A variable counts only when it holds an absolute path. The environment is read on each call.
// Thread: any, as long as nobody changes the environment meanwhile.
#include <memory>

#include "platform/known_folders.hpp"

namespace quorlane::platform {

// The folders of the current user's session.
[[nodiscard]] std::unique_ptr<KnownFolders> make_linux_known_folders();

}  // namespace quorlane::platform
