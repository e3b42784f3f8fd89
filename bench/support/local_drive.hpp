#pragma once
// A cloud drive on 127.0.0.1 for the benchmarks: answers the token, list and download requests of
// a restore with one backup file, and takes uploads as fast as they come, counting their bytes.
// Header-only, for any benchmark program linked to cpp-httplib.
// Thread: its own server thread; the accessors from any thread.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_config.hpp"

namespace quorlane::bench {

// A drive on 127.0.0.1 holding `file` as its one backup; answers the token, list and download
// requests of a restore, the download in pieces read from the file.
class LocalDrive {
 public:
  explicit LocalDrive(std::filesystem::path file) : file_(std::move(file)) {
    server_.Post("/token", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"access_token":"a","token_type":"Bearer"})", "application/json");
    });
    server_.Get("/drive/v3/files", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"files":[{"id":"b","name":"b.qlbak"}]})", "application/json");
    });
    server_.Get("/drive/v3/files/b", [this](const httplib::Request&, httplib::Response& res) {
      auto in = std::make_shared<std::ifstream>(file_, std::ios::binary);
      res.set_content_provider(
          std::filesystem::file_size(file_), "application/octet-stream",
          [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::vector<char> piece(std::min<std::size_t>(length, 1 << 20));
            in->seekg(static_cast<std::streamoff>(offset));
            in->read(piece.data(), static_cast<std::streamsize>(piece.size()));
            return sink.write(piece.data(), piece.size());
          });
    });
    // An upload is counted and dropped as it arrives, so that the drive adds nothing to the peak.
    server_.Post("/upload/drive/v3/files", [this](const httplib::Request&, httplib::Response& res,
                                                  const httplib::ContentReader& content) {
      content([this](const char*, std::size_t length) {
        uploaded_ += length;
        return true;
      });
      res.set_content(R"({"id":"u"})", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalDrive() {
    server_.stop();
    thread_.join();
  }
  [[nodiscard]] std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::uint64_t uploaded_bytes() const { return uploaded_; }

  // The drive as the program's cloud settings, signed in on `db`.
  [[nodiscard]] google_drive::CloudConfig signed_in(db::Database& db) const {
    (void)db::set_setting(*db.conn, "google_refresh_token", "r");
    (void)db::set_setting(*db.conn, "google_client_id", "bench-id");
    return {google_drive::endpoints_at(base()), "bench-id", "bench-secret"};
  }

 private:
  std::filesystem::path file_;
  std::atomic<std::uint64_t> uploaded_ = 0;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace quorlane::bench
