#pragma once
// Opens an address in the desktop's default handler (browser, mail program, dialler). Only http,
// https, mailto and tel addresses are opened; the rule lives in the non-virtual `open()`, so the
// desktop backend and the fake refuse alike. The desktop backend starts `xdg-open` with the
// address as its one argument (no shell in between) and does not wait for it.
// Thread: any; no locks.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::platform {

// True when `url` matches one of "http://*", "https://*", "mailto:*" or "tel:*" (the scheme in any
// letter case).
[[nodiscard]] bool is_openable_url(std::string_view url);

class UrlOpener {
 public:
  UrlOpener() = default;
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;
  virtual ~UrlOpener() = default;

  // Hands `url` to the default handler. Error "Not allowed to open URL: <url>" when
  // is_openable_url() refuses it (nothing is started), or the backend's text when it cannot start
  // the handler.
  [[nodiscard]] Result<void> open(std::string_view url);
  // Shows a local folder in the file manager. Error "Not a folder: <path>" unless `folder` is an
  // absolute path of an existing folder (nothing is started), or the backend's text.
  [[nodiscard]] Result<void> open_folder(const std::filesystem::path& folder);

 protected:
  // Starts the handler for an address already accepted by is_openable_url(), or for the path of
  // an existing folder.
  virtual Result<void> open_impl(const std::string& url) = 0;
};

// The desktop backend: `xdg-open <url>` through posix_spawnp, reaped by a detached thread.
[[nodiscard]] std::unique_ptr<UrlOpener> make_xdg_url_opener();

}  // namespace quorlane::platform
