// The HTTP client every online command uses: GET requests over libcurl with
// TLS verified against the system trust store, at most a set number of
// redirects followed, a timeout per request, and the standard proxy
// variables (read by libcurl itself: https_proxy/HTTPS_PROXY,
// all_proxy/ALL_PROXY, no_proxy/NO_PROXY and lower-case http_proxy; the
// upper-case HTTP_PROXY is ignored on purpose, because CGI programs receive a
// request's "Proxy:" header under that name).
//
// One client serves all requests of a run, from any number of threads at
// once. Its transfers share TLS sessions and DNS answers, and each transfer
// takes an idle handle from the client's pool, whose open connections it
// reuses, so a series of requests to one service does not connect anew each
// time. Each request blocks its calling thread until the transfer ends.
//
// Only http and https URLs are requested, also where a redirect leads: a URL
// taken from a user's file must never make the client read a local file or
// speak another protocol.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace citeforge::net {

// Larger bodies are refused: the transfer is stopped as soon as the size is
// known to exceed it, so such a body is never held whole.
inline constexpr std::size_t kMaxBodyBytes = 50 * 1024 * 1024;

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpClientOptions {
  // Redirects followed per request; 0 returns every 3xx answer as it is.
  long max_redirects = 10;
};

enum class HttpMethod : std::uint8_t { Get, Head };

struct HttpRequest {
  std::string url;  // complete, query string included
  HttpMethod method = HttpMethod::Get;
  // For a GET whose body is not wanted: the transfer ends as soon as the
  // final answer's status and headers are in, and the body stays empty (a
  // large or endless body then costs nothing).
  bool headers_only = false;
  // Sent with the request. An empty value removes a header libcurl would add
  // on its own (it sends "Accept: */*" otherwise).
  std::vector<HttpHeader> headers;
  // Limit for the whole transfer, redirects included; a zero limit fails at once.
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
};

struct HttpResponse {
  long status = 0;
  std::string final_url;            // after redirects
  std::vector<HttpHeader> headers;  // of the final answer, in order
  std::string body;                 // raw bytes, as received (after content decoding)

  // The first header named `name` (ASCII case ignored).
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
  // The body as UTF-8 text (see `decode_body_text`).
  [[nodiscard]] std::string text() const;
};

class HttpClient {
 public:
  // Loads the network library on first use; fails when it is missing.
  [[nodiscard]] static Result<std::shared_ptr<HttpClient>> create(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Performs one request. Any complete answer is a response, whatever its
  // status; a URL that is not http or https, connection, TLS, timeout,
  // redirect-limit and body-size failures are errors naming the URL.
  [[nodiscard]] Result<HttpResponse> send(const HttpRequest& request) const;
  // The same; named for the GET requests that are most of them.
  [[nodiscard]] Result<HttpResponse> get(const HttpRequest& request) const { return send(request); }

  struct Shared;  // the share handle, its locks and the pool of idle handles

 private:
  explicit HttpClient(HttpClientOptions options, std::unique_ptr<Shared> shared);
  HttpClientOptions options_;
  std::unique_ptr<Shared> shared_;
};

// The standard reason phrase of a status ("Not Found"), or "" for an
// unassigned code.
[[nodiscard]] std::string_view status_reason(long status);
// The status with its reason phrase: "404 Not Found".
[[nodiscard]] std::string status_line(long status);
// The error for an answer with a status of 400 or above; it names the status
// and the URL.
[[nodiscard]] Error status_error(const HttpResponse& response);

// Decodes a body to UTF-8: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE)
// decides and is dropped; otherwise the charset parameter of `content_type`,
// with UTF-8 when there is none or it is unknown. Bytes that do not decode
// become U+FFFD.
[[nodiscard]] std::string decode_body_text(std::string_view bytes, std::string_view content_type);

}  // namespace citeforge::net
