#include "platform/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

namespace quorlane::platform {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

class XdgUrlOpener final : public UrlOpener {
 protected:
  Result<void> open_impl(const std::string& url) override {
    std::string program = "xdg-open";
    std::string argument = url;
    std::array<char*, 3> argv = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return fail("Failed to start xdg-open: " + std::string(std::strerror(error)));
    // xdg-open hands the address over and ends; reap it so no zombie is left behind.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return {};
  }
};

}  // namespace

bool is_openable_url(std::string_view url) {
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (starts_with_ignoring_case(url, prefix)) return true;
  }
  return false;
}

Result<void> UrlOpener::open(std::string_view url) {
  if (!is_openable_url(url)) return fail("Not allowed to open URL: " + std::string(url));
  return open_impl(std::string(url));
}

Result<void> UrlOpener::open_folder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) {
    return fail("Not a folder: " + folder.string());
  }
  return open_impl(folder.string());
}

std::unique_ptr<UrlOpener> make_xdg_url_opener() { return std::make_unique<XdgUrlOpener>(); }

}  // namespace quorlane::platform
