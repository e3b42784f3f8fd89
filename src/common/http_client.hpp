#pragma once
// The one HTTP client of the program (cloud drive and enterprise server), over libcurl. Rules
// every request follows, whatever the caller asks: only http and https, for the request and for
// every redirect (at most 5, unless the request follows none); an "Authorization" header is never
// sent to another host, port or scheme after a redirect; TLS peers and host names are always
// verified; no "Expect: 100-continue" pause; nothing of a request or a reply (header or body) is
// ever logged. Reply bodies are read whole up to a cap, 10 MiB unless the request lifts it.
// Thread: any; requests share no state. Locks: none.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorlane::http {

// The cap on reply bodies unless a request says otherwise.
inline constexpr std::size_t kDefaultMaxBodyBytes = 10'485'760;

struct Header {
  std::string name;
  std::string value;
};

// A request body read as it is sent, so that memory does not grow with it: `size` bytes in all,
// through `read`, which fills as much of `buffer` (room for `room` bytes) as it can and answers
// how much (0 only at the end), or none when the body cannot be read.
struct BodySource {
  std::uint64_t size = 0;
  std::function<std::optional<std::size_t>(char* buffer, std::size_t room)> read;
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;  // sent as it is; empty sends none for GET
  // When set, the body comes from here instead of `body`. It is read once: a request that would
  // send it again (a followed 307 or 308) fails, and so does one whose source cannot be read,
  // with kNoResponse and "the request body could not be read".
  std::optional<BodySource> body_source;
  // The whole request, connection to last byte of the reply; none sets no limit on it.
  std::optional<std::chrono::milliseconds> timeout = std::chrono::milliseconds{30'000};
  // Limit for establishing the connection, when tighter than `timeout`.
  std::optional<std::chrono::milliseconds> connect_timeout;
  // At most this long may pass without a byte sent or received; checked about once a second.
  // Every byte that arrives counts, also one inside a header line that is not complete yet.
  std::optional<std::chrono::milliseconds> read_timeout;
  // Longest reply body read; none reads any size (bounded by memory, or by the disk).
  std::optional<std::size_t> max_body_bytes = kDefaultMaxBodyBytes;
  // When false, a redirect is the final reply: its 3xx status comes back as the Response, so that
  // an upload counts only when the server asked accepts it (a followed 302 would turn the POST
  // into a GET of a login page, and a 307 would send the body to another host).
  bool follow_redirects = true;
  // When set, the body of a reply below 400 is written to this open file instead of `body`, so
  // that memory does not grow with it; the body of an error reply is still read into `body`, up
  // to kDefaultMaxBodyBytes. Only the final reply's body reaches the file.
  std::FILE* body_file = nullptr;
};

struct Response {
  long status = 0;
  std::string body;            // empty when the request wrote the body to its `body_file`
  std::size_t body_bytes = 0;  // bytes of the body, also of one written to a file
};

enum class ErrorKind {
  // Nothing came back: connection, TLS, time-out or redirect failure before a final reply.
  kNoResponse,
  // A final reply came (`status` is set) but its body could not be read whole: longer than the
  // cap, cut short, or the time ran out while reading.
  kBodyUnreadable,
  // The reply's status is 400 or above; `body` holds it whole, or is empty when it could not be
  // read.
  kStatus,
};

struct Error {
  ErrorKind kind = ErrorKind::kNoResponse;
  long status = 0;
  std::string body;
  // The client's own words ("Couldn't connect to server: ..."); never holds a header or a body.
  std::string description;
};

// Sends `request` and reads the reply. A status below 400 whose body was read is the Response;
// every other outcome is an Error of the matching kind. Never throws.
[[nodiscard]] std::expected<Response, Error> send(const Request& request);

// application/x-www-form-urlencoded text of `fields` in the given order: ASCII letters, digits
// and "*-._" stay, a space becomes "+", every other byte becomes "%XX" (upper-case hex).
[[nodiscard]] std::string form_encode(
    const std::vector<std::pair<std::string_view, std::string_view>>& fields);

// `text` with every byte except ASCII letters, digits and "-._~" written as "%XX" (upper-case
// hex): safe as a query value or a path segment.
[[nodiscard]] std::string percent_encode(std::string_view text);

}  // namespace quorlane::http
