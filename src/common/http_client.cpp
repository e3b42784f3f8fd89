#include "common/http_client.hpp"

#include <curl/curl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quorlane::http {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kDefaultUserAgent = "Quorlane/" QUORLANE_VERSION;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks learn while the transfer runs.
struct Transfer {
  std::optional<std::size_t> max_body;
  bool follow_redirects = true;
  std::FILE* body_file = nullptr;
  const BodySource* body_source = nullptr;
  bool source_failed = false;  // `body_source` answered none
  std::string body;
  std::size_t body_bytes = 0;
  bool body_too_long = false;
  int file_error = 0;  // errno of a failed write to `body_file`
  // Set once the header block of a reply that curl will not follow has ended.
  bool final_reply = false;
  long status = 0;
  bool has_location = false;
  // The request's limit on a stall, and what the progress callback tracks against it.
  std::optional<std::chrono::milliseconds> read_timeout;
  std::chrono::steady_clock::time_point last_data = std::chrono::steady_clock::now();
  curl_off_t sent = 0;
  curl_off_t received = 0;
  // The transfer's open sockets, and the bytes they had received at the last look.
  std::vector<curl_socket_t> sockets;
  std::uint64_t socket_bytes = 0;
  bool stalled = false;
};

void note_data(Transfer& transfer) { transfer.last_data = std::chrono::steady_clock::now(); }

// Bytes the socket has received, headers and TLS records included; 0 when the system cannot tell.
std::uint64_t bytes_received(curl_socket_t socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return 0;
  }
  return info.tcpi_bytes_received;
}

// Whether a byte arrived on the transfer's sockets since the last look. libcurl hands header
// lines over only once they are whole, so a server that sends a header byte by byte is seen here.
bool socket_data_arrived(Transfer& transfer) {
  std::uint64_t total = 0;
  for (const curl_socket_t socket : transfer.sockets) total += bytes_received(socket);
  return std::exchange(transfer.socket_bytes, total) != total;
}

int on_socket_opened(void* user, curl_socket_t socket, curlsocktype /*purpose*/) {
  static_cast<Transfer*>(user)->sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

int on_socket_closing(void* user, curl_socket_t socket) {
  std::erase(static_cast<Transfer*>(user)->sockets, socket);
  return ::close(socket);
}

// Aborts the transfer once nothing was sent or received for longer than the request allows.
// libcurl calls it about once a second while the transfer waits, and at every piece of data.
int on_progress(void* user, curl_off_t /*to_receive*/, curl_off_t received, curl_off_t /*to_send*/,
                curl_off_t sent) {
  auto& transfer = *static_cast<Transfer*>(user);
  const bool arrived = socket_data_arrived(transfer);
  if (arrived || sent != transfer.sent || received != transfer.received) {
    transfer.sent = sent;
    transfer.received = received;
    note_data(transfer);
    return 0;
  }
  if (std::chrono::steady_clock::now() - transfer.last_data <= *transfer.read_timeout) return 0;
  transfer.stalled = true;
  return 1;
}

// "20 s", or "1500 ms" for a limit of no whole seconds.
std::string limit_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  note_data(transfer);
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    // A new reply (after an interim one or a redirect) starts with its status line.
    transfer.final_reply = false;
    transfer.has_location = false;
    transfer.body.clear();
    transfer.body_bytes = 0;
    transfer.status = 0;
    const auto space = line.find(' ');
    if (space != std::string_view::npos && space + 4 <= line.size()) {
      std::from_chars(line.data() + space + 1, line.data() + space + 4, transfer.status);
    }
  } else if (starts_with_ignore_case(line, "location:")) {
    transfer.has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    const bool interim = transfer.status >= 100 && transfer.status < 200;
    const bool redirect =
        transfer.follow_redirects && is_followed_redirect(transfer.status) && transfer.has_location;
    transfer.final_reply = !interim && !redirect;
  }
  return length;
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const auto read = transfer.body_source->read(buffer, size * count);
  if (!read) {
    transfer.source_failed = true;
    return CURL_READFUNC_ABORT;
  }
  return *read;
}

bool to_file(const Transfer& transfer) {
  return transfer.body_file != nullptr && transfer.final_reply && transfer.status < 400;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const bool file = to_file(transfer);
  // An error reply's body is only a message, however a file download is capped.
  const auto cap = file || transfer.body_file == nullptr ? transfer.max_body
                                                         : std::optional(kDefaultMaxBodyBytes);
  if (cap && transfer.body_bytes + length > *cap) {
    transfer.body_too_long = true;
    return 0;  // aborts the transfer
  }
  if (file) {
    if (std::fwrite(data, 1, length, transfer.body_file) != length) {
      transfer.file_error = errno;
      return 0;
    }
  } else {
    transfer.body.append(data, length);
  }
  transfer.body_bytes += length;
  return length;
}

long whole_ms(std::chrono::milliseconds ms) { return std::max<long>(1, ms.count()); }

// Applies the fixed rules and the request's own settings. Returns the header list to keep alive.
std::unique_ptr<curl_slist, ListDeleter> configure(CURL* curl, const Request& request,
                                                   Transfer& transfer, char* error_buffer) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeout ? whole_ms(*request.timeout) : 0L);
  if (request.connect_timeout) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, whole_ms(*request.connect_timeout));
  }
  if (request.read_timeout) {
    // A timer of its own: curl's low-speed check averages the speed over its period, so a server
    // that sends one byte and then stays silent passes it.
    transfer.read_timeout = request.read_timeout;
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, on_socket_opened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, on_socket_closing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  if (request.body_source) {
    if (request.method != "POST") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, on_read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body_source->size));
  } else if (request.method == "GET" && request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method != "POST") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }

  curl_slist* list = nullptr;
  for (const auto& header : request.headers) {
    list = curl_slist_append(list, (header.name + ": " + header.value).c_str());
  }
  // Sends the body at once instead of waiting for a "100 Continue" that some servers never send.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  return std::unique_ptr<curl_slist, ListDeleter>(list);
}

std::string describe(CURLcode code, const char* error_buffer) {
  std::string text = curl_easy_strerror(code);
  if (error_buffer[0] != '\0') text.append(": ").append(error_buffer);
  return text;
}

void append_hex(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

bool is_ascii_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void append_form_value(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      append_hex(out, c);
    }
  }
}

}  // namespace

std::expected<Response, Error> send(const Request& request) {
  init_curl_once();
  // Outlives the handle, whose clean-up closes the sockets through the transfer's callback.
  Transfer transfer;
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return std::unexpected(Error{ErrorKind::kNoResponse, 0, {}, "cannot start a request"});
  transfer.max_body = request.max_body_bytes;
  transfer.follow_redirects = request.follow_redirects;
  transfer.body_file = request.body_file;
  if (request.body_source) transfer.body_source = &*request.body_source;
  char error_buffer[CURL_ERROR_SIZE] = {};
  const auto headers = configure(curl.get(), request, transfer, error_buffer);
  const CURLcode code = curl_easy_perform(curl.get());

  if (code != CURLE_OK) {
    std::string description =
        transfer.stalled ? "no data came from the server for " + limit_text(*request.read_timeout)
        : transfer.source_failed ? "the request body could not be read"
                                 : describe(code, error_buffer);
    if (!transfer.final_reply) {
      return std::unexpected(Error{ErrorKind::kNoResponse, 0, {}, std::move(description)});
    }
    if (transfer.body_too_long) {
      const std::size_t cap =
          to_file(transfer) || !request.body_file ? *request.max_body_bytes : kDefaultMaxBodyBytes;
      description = "the reply is longer than " + std::to_string(cap) + " bytes";
    } else if (transfer.file_error != 0) {
      description =
          "the reply could not be written: " + std::string(std::strerror(transfer.file_error));
    }
    const ErrorKind kind = transfer.status >= 400 ? ErrorKind::kStatus : ErrorKind::kBodyUnreadable;
    return std::unexpected(Error{kind, transfer.status, {}, std::move(description)});
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    return std::unexpected(Error{ErrorKind::kStatus, status, std::move(transfer.body),
                                 "HTTP status " + std::to_string(status)});
  }
  if (transfer.body_file != nullptr && std::fflush(transfer.body_file) != 0) {
    return std::unexpected(
        Error{ErrorKind::kBodyUnreadable,
              status,
              {},
              "the reply could not be written: " + std::string(std::strerror(errno))});
  }
  return Response{status, std::move(transfer.body), transfer.body_bytes};
}

std::string form_encode(const std::vector<std::pair<std::string_view, std::string_view>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    append_form_value(out, name);
    out.push_back('=');
    append_form_value(out, value);
  }
  return out;
}

std::string percent_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(ch);
    } else {
      append_hex(out, c);
    }
  }
  return out;
}

}  // namespace quorlane::http
