// quorlane-harness: the program's own start-up with a fake shell and a fake desktop, driven over
// standard input and output (--stdio) or HTTP on 127.0.0.1 (--http 127.0.0.1:PORT), for the
// end-to-end and browser tests. --data-dir DIR makes DIR both application-data folders;
// --now-ms MS fixes the clock from the start; --provider-url http://127.0.0.1:PORT sends the
// cloud-drive requests to a fake provider there; --import-ceiling BYTES lowers the largest backup
// file that import_backup_piece takes. The autostart entry is the real one under
// $XDG_CONFIG_HOME, which whoever runs the harness points at a folder of its own.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/run.hpp"
#include "commands/backup_pieces.hpp"
#include "google_drive/cloud_config.hpp"
#include "harness.hpp"
#include "platform/autostart.hpp"
#include "platform/fakes/fake_desktop.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "platform/fakes/fake_url_opener.hpp"
#include "platform/linux_known_folders.hpp"
#include "transports.hpp"

namespace {

struct Options {
  std::string data_dir;
  std::optional<std::int64_t> now_ms;
  bool stdio = false;
  std::optional<int> http_port;
  std::string provider_url;
  std::optional<std::uint64_t> import_ceiling;
  std::optional<std::uint64_t> restore_max_bytes;
};

// A TCP port written as plain decimal digits, 0 to 65535.
std::optional<int> parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535) return std::nullopt;
  return port;
}

// The harness's own OAuth client: fixed test values, never a real client.
constexpr std::string_view kHarnessClientId = "harness-client-id.apps.example.test";
constexpr std::string_view kHarnessClientSecret = "harness-client-secret";

template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--stdio") {
      options.stdio = true;
    } else if (arg == "--data-dir" && has_value) {
      options.data_dir = argv[++i];
    } else if (arg == "--now-ms" && has_value) {
      options.now_ms = parse_number<std::int64_t>(argv[++i]);
      if (!options.now_ms) return std::nullopt;
    } else if (arg == "--provider-url" && has_value) {
      options.provider_url = argv[++i];
      if (!options.provider_url.starts_with("http://127.0.0.1:")) return std::nullopt;
    } else if (arg == "--import-ceiling" && has_value) {
      options.import_ceiling = parse_number<std::uint64_t>(argv[++i]);
      if (!options.import_ceiling) return std::nullopt;
    } else if (arg == "--restore-max-bytes" && has_value) {
      options.restore_max_bytes = parse_number<std::uint64_t>(argv[++i]);
      if (!options.restore_max_bytes) return std::nullopt;
    } else if (arg == "--http" && has_value) {
      const std::string_view address = argv[++i];
      constexpr std::string_view kLoopback = "127.0.0.1:";
      if (!address.starts_with(kLoopback)) return std::nullopt;
      options.http_port = parse_port(address.substr(kLoopback.size()));
      if (!options.http_port) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (options.data_dir.empty() || options.stdio == options.http_port.has_value()) {
    return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlane;
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: quorlane-harness --data-dir DIR [--now-ms MS] "
                 "[--provider-url http://127.0.0.1:PORT] [--import-ceiling BYTES] "
                 "[--restore-max-bytes BYTES] "
                 "(--stdio | --http 127.0.0.1:PORT)\n";
    return 2;
  }
  // Process-wide objects: the worker threads use them until the process ends, so none is ever
  // destroyed.
  if (options->import_ceiling) commands::set_import_ceiling(*options->import_ceiling);
  auto& clock = *new harness::HarnessClock;
  if (options->now_ms) clock.fix(*options->now_ms);
  auto& folders = *new platform::FakeKnownFolders(options->data_dir);
  auto& desktop = *new platform::FakeDesktop;
  // The real entry under $XDG_CONFIG_HOME (tests point it at a temporary folder), naming this
  // executable.
  auto& config_folders = *platform::make_linux_known_folders().release();
  auto& autostart =
      *platform::make_xdg_autostart(config_folders, platform::current_executable()).release();
  auto& opener = *new platform::FakeUrlOpener;
  const auto& platform = *new platform::Platform{&clock,     &desktop, nullptr,     &folders,
                                                 &autostart, &opener,  std::nullopt};
  auto& cloud = *new google_drive::CloudConfig{google_drive::default_cloud_config().endpoints,
                                               std::string(kHarnessClientId),
                                               std::string(kHarnessClientSecret)};
  if (!options->provider_url.empty()) {
    cloud.endpoints = google_drive::endpoints_at(options->provider_url);
  }
  if (options->restore_max_bytes) cloud.restore_max_bytes = *options->restore_max_bytes;
  auto& shell = *new shell::FakeShell;
  auto& harness = *new harness::Harness(shell, clock, platform, opener, cloud);
  harness.set_desktop(desktop);

  // Set by the starting thread while the main thread may already be ending (an early exit_app).
  static std::mutex http_mutex;
  static std::unique_ptr<harness::HttpTransport> http;  // guarded by http_mutex
  std::thread([&harness, options] {
    harness.wait_until_serving();
    if (options->stdio) {
      harness::serve_stdio(harness);
      return;
    }
    auto started = harness::start_http(harness, *options->http_port);
    if (!started) {
      std::cerr << started.error() << '\n';
      harness.begin_exit(1);
      return;
    }
    const int port = (*started)->port();
    {
      const std::lock_guard lock(http_mutex);
      http = std::move(*started);
    }
    std::cout << "listening http://127.0.0.1:" << port << '\n' << std::flush;
  }).detach();

  const int code = app::run(shell, platform, cloud);
  // Answers on their way out (exit_app's among them) are written before the process ends.
  {
    const std::lock_guard lock(http_mutex);
    if (http) http->stop();
  }
  if (options->stdio) harness::wait_until_stdin_taken();
  harness.wait_for_answers();
  std::cout.flush();
  // Worker threads still run: end without destroying anything they might use.
  std::_Exit(code);
}
