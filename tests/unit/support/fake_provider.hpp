#pragma once
// A fake cloud-drive provider on 127.0.0.1 that behaves like the real one for the program's
// requests: the token endpoint (code exchange and refresh), user information, multipart upload
// into an application-data folder it keeps in memory, the newest-first listing and the download.
// Any path can be made to answer something else instead. Every request is recorded.
// Thread: its server threads; the methods from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_http_server.hpp"

namespace quorlane::testing {

class FakeProvider {
 public:
  struct File {
    std::string id;
    std::string name;
    std::string content;
  };
  struct Reply {
    int status = 200;
    std::string body;
  };
  // A download sent piece by piece, of `bytes` bytes or without end; `on_piece` runs before each
  // piece is sent.
  struct Stream {
    std::optional<std::uint64_t> bytes;
    std::function<void()> on_piece = [] {};
  };

  FakeProvider();

  [[nodiscard]] std::string base_url() const { return server_.base_url(); }
  [[nodiscard]] std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // The requests to `path` (without query), in order.
  [[nodiscard]] std::vector<RecordedRequest> requests_to(const std::string& path) const;

  // The folder's files, oldest first.
  [[nodiscard]] std::vector<File> files() const;
  // Adds a file as the newest one.
  void add_file(std::string id, std::string name, std::string content);
  // Adds a file, as the newest one, whose download streams filler text as `stream` says.
  void add_streamed_file(std::string id, std::string name, Stream stream);
  // From now on `path` answers `reply` instead of its usual answer; none restores it.
  void answer(const std::string& path, std::optional<Reply> reply);
  // From now on `path` answers a redirect of `status` to `location`; answer(path, none) restores
  // it.
  void redirect(const std::string& path, int status, std::string location);
  // The scope the token endpoint says it granted.
  void set_granted_scope(std::string scope);

  // The user the fake signs in.
  static constexpr const char* kEmail = "ann@example.com";
  static constexpr const char* kName = "Ann Example";

 private:
  void handle(const RecordedRequest& request, httplib::Response& response);

  mutable std::mutex mutex_;
  std::vector<File> files_;                               // guarded by mutex_
  std::vector<std::pair<std::string, Stream>> streams_;   // by file id; guarded by mutex_
  std::vector<std::pair<std::string, Reply>> overrides_;  // guarded by mutex_
  std::map<std::string, std::string> locations_;          // guarded by mutex_
  std::string scope_ =                                    // guarded by mutex_
      "https://www.googleapis.com/auth/drive.appdata https://www.googleapis.com/auth/drive.file "
      "openid email profile";
  int next_id_ = 1;  // guarded by mutex_
  FakeHttpServer server_;
};

}  // namespace quorlane::testing
