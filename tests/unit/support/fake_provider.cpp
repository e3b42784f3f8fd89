/*
 * Serves the fake provider's endpoints from one FakeHttpServer whose script is handle(). Each
 * request is first matched against the per-path overrides set by answer() and redirect().
 * Otherwise it goes to the token, user-information, upload, listing and download routes, which
 * read and change the in-memory file list. The test thread changes files, overrides and scope
 * through the public methods while the server threads run handle(). Both sides hold mutex_, so
 * each reply is computed from one consistent state. A streamed file keeps its entry in files_ and
 * its stream setting in streams_, and the two are joined by id.
 */
#include "support/fake_provider.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ranges>

namespace quorlane::testing {
namespace {

// split_multipart rejects any body whose first line is not this boundary followed by CRLF.
constexpr std::string_view kBoundary = "--QuorlaneMultipartBoundary";

// The (metadata, content) parts of a multipart/related body as the program writes it.
std::optional<std::pair<std::string, std::string>> split_multipart(const std::string& body) {
  const std::string opening = std::string(kBoundary) + "\r\n";
  const std::string closing = "\r\n" + std::string(kBoundary) + "--\r\n";
  const auto first = body.find(opening);
  const auto second = body.find("\r\n" + opening, first + opening.size());
  // A body is accepted only when it starts with the opening line, holds a second boundary line
  // after it and ends with the closing line.
  if (first != 0 || second == std::string::npos || !body.ends_with(closing)) return std::nullopt;
  // The metadata runs from the blank line after the first part's headers to the second boundary.
  // The content runs from the blank line after the second part's headers up to the closing line.
  const auto meta_start = body.find("\r\n\r\n", first) + 4;
  const auto content_start = body.find("\r\n\r\n", second + 2) + 4;
  return std::pair{body.substr(meta_start, second - meta_start),
                   body.substr(content_start, body.size() - closing.size() - content_start)};
}

}  // namespace

// The lambda routes every request to handle(). server_ is declared last, so it starts after the
// file list, overrides and mutex exist, and it is stopped, with its threads joined, before they
// are destroyed.
FakeProvider::FakeProvider()
    : server_([this](const RecordedRequest& req, httplib::Response& res) { handle(req, res); }) {}

// Works on a copy of all recorded requests, so the moves only empty that copy. Matching is on the
// path alone, so requests to one path with different queries all match.
std::vector<RecordedRequest> FakeProvider::requests_to(const std::string& path) const {
  std::vector<RecordedRequest> out;
  for (auto& request : server_.requests()) {
    if (request.path == path) out.push_back(std::move(request));
  }
  return out;
}

std::vector<FakeProvider::File> FakeProvider::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

void FakeProvider::add_file(std::string id, std::string name, std::string content) {
  std::lock_guard lock(mutex_);
  files_.push_back(File{std::move(id), std::move(name), std::move(content)});
}

void FakeProvider::add_streamed_file(std::string id, std::string name, Stream stream) {
  std::lock_guard lock(mutex_);
  files_.push_back(File{id, std::move(name), {}});
  // The id was copied into files_ above, because it is moved here. Listing shows the file with
  // empty content, and the download finds this entry by the same id.
  streams_.emplace_back(std::move(id), std::move(stream));
}

void FakeProvider::answer(const std::string& path, std::optional<Reply> reply) {
  std::lock_guard lock(mutex_);
  // Any earlier reply or redirect location for the path is dropped first, so a path has at most
  // one override. With no reply, the path goes back to its usual answer.
  std::erase_if(overrides_, [&](const auto& entry) { return entry.first == path; });
  locations_.erase(path);
  if (reply) overrides_.emplace_back(path, std::move(*reply));
}

void FakeProvider::set_granted_scope(std::string scope) {
  std::lock_guard lock(mutex_);
  scope_ = std::move(scope);
}

void FakeProvider::redirect(const std::string& path, int status, std::string location) {
  // answer() takes and releases the lock itself, so the location is stored under a second lock
  // afterwards. Until then the path answers `status` with an empty body and no Location header.
  answer(path, Reply{status, ""});
  std::lock_guard lock(mutex_);
  locations_[path] = std::move(location);
}

namespace {

// Sends filler text in pieces until `stream.bytes` are sent, or until the reader goes away.
void send_stream(httplib::Response& res, FakeProvider::Stream stream) {
  // Each call of the provider sends one piece of at most 16 KiB. For 40000 bytes it sends 16384,
  // 16384 and 7232 bytes, then calls done() on the fourth call. Without bytes it never calls
  // done(), and a false result from write, once the reader is gone, ends the sending.
  res.set_chunked_content_provider(
      "application/octet-stream", [stream = std::move(stream), sent = std::uint64_t{0}](
                                      std::size_t, httplib::DataSink& sink) mutable {
        constexpr std::uint64_t kPiece = std::uint64_t{16} * 1024;
        static const std::string kFiller(kPiece, 'x');
        if (stream.bytes && sent >= *stream.bytes) {
          sink.done();
          return true;
        }
        stream.on_piece();
        const std::uint64_t piece = stream.bytes ? std::min(kPiece, *stream.bytes - sent) : kPiece;
        sent += piece;
        return sink.write(kFiller.data(), static_cast<std::size_t>(piece));
      });
}

}  // namespace

void FakeProvider::handle(const RecordedRequest& req, httplib::Response& res) {
  // The lock is held for the whole reply, so changes from the test thread wait for it. A streamed
  // body is sent later by its provider, which uses its own copy of the Stream.
  std::lock_guard lock(mutex_);
  // Overrides come before every built-in route, whatever the method.
  for (const auto& [path, reply] : overrides_) {
    if (path == req.path) {
      res.status = reply.status;
      res.set_content(reply.body, "application/json");
      if (const auto location = locations_.find(path); location != locations_.end()) {
        res.set_header("Location", location->second);
      }
      return;
    }
  }
  res.status = 200;
  if (req.method == "POST" && req.path == "/token") {
    nlohmann::json token = {
        {"access_token", "access-1"}, {"scope", scope_}, {"token_type", "Bearer"}};
    // Only the code exchange hands out a refresh token; a refresh request gets just an access
    // token.
    if (req.body.find("grant_type=authorization_code") != std::string::npos) {
      token["refresh_token"] = "refresh-1";
    }
    res.set_content(token.dump(), "application/json");
  } else if (req.method == "GET" && req.path == "/oauth2/v2/userinfo") {
    res.set_content(nlohmann::json{{"email", kEmail}, {"name", kName}}.dump(), "application/json");
  } else if (req.method == "POST" && req.path == "/upload/drive/v3/files") {
    const auto parts = split_multipart(req.body);
    if (!parts) {
      res.status = 400;
      return;
    }
    const auto metadata = nlohmann::json::parse(parts->first);
    // Ids count up from 1 per provider, so the first upload gets "file-1".
    const std::string id = "file-" + std::to_string(next_id_++);
    files_.push_back(File{id, metadata.at("name").get<std::string>(), parts->second});
    res.set_content(nlohmann::json{{"id", id}}.dump(), "application/json");
  } else if (req.method == "GET" && req.path == "/drive/v3/files") {
    nlohmann::json list = nlohmann::json::array();
    // files_ is kept oldest first, so reversing it gives the newest-first listing.
    for (const File& file : std::views::reverse(files_)) {
      list.push_back({{"id", file.id}, {"name", file.name}});
    }
    res.set_content(nlohmann::json{{"files", list}}.dump(), "application/json");
  } else if (req.method == "GET" && req.path.starts_with("/drive/v3/files/")) {
    // The id is taken from the raw target, between the 16-character prefix and the query, then
    // decoded, e.g. "/drive/v3/files/a%20b?x=1" gives "a b". Without a query, find returns npos
    // and substr keeps the rest.
    const std::string raw = req.target.substr(16, req.target.find('?') - 16);
    const std::string id = httplib::detail::decode_url(raw, false);
    const auto file =
        std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.id == id; });
    if (file == files_.end()) {
      res.status = 404;
      res.set_content(R"({"error":{"code":404,"message":"File not found"}})", "application/json");
      return;
    }
    // A streamed file is served from its Stream instead of from its empty content.
    const auto stream = std::find_if(streams_.begin(), streams_.end(),
                                     [&](const auto& s) { return s.first == id; });
    if (stream != streams_.end()) {
      send_stream(res, stream->second);
      return;
    }
    res.set_content(file->content, "application/octet-stream");
  } else {
    res.status = 404;
  }
}

}  // namespace quorlane::testing
