// Fake online services for the network tests: small HTTP servers on
// 127.0.0.1, started by a test and stopped when it ends, that answer each
// request through a function of the test and remember what they were asked.
// No test reaches beyond the loopback interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace citeforge::testing {

struct SeenRequest {
  std::string method;  // "GET", "HEAD"
  std::string target;  // path and, when present, "?" and the query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  int client_port = 0;  // tells the client's connections apart
  // The value of header `name` (ASCII case ignored), or "" when absent.
  [[nodiscard]] std::string header(std::string_view name) const;
  [[nodiscard]] bool has_header(std::string_view name) const;
};

struct FakeReply {
  int status = 200;
  // With a parameter, as the real services send it; it also keeps the test
  // server from compressing the body (it compresses only a bare
  // "application/json"), which costs far more time than the tests' answers.
  std::string content_type = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Waits this long before answering (a slow service).
  std::chrono::milliseconds delay{0};
  // Announces the body's length but closes the connection after half of it.
  bool cut_off = false;
  // Announces a body of this many bytes, sends a few and closes the connection.
  std::size_t announced_bytes = 0;
  // Streams this many bytes of filler after `body`, without announcing a length.
  std::size_t stream_bytes = 0;
};

using FakeRoute = std::function<FakeReply(const SeenRequest&)>;

class FakeService {
 public:
  // With `keep_alive`, connections stay open for further requests (and the
  // service takes up to a second longer to stop).
  explicit FakeService(FakeRoute route, bool keep_alive = false);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // "http://127.0.0.1:{port}/".
  [[nodiscard]] std::string base_url() const;
  [[nodiscard]] int port() const;
  [[nodiscard]] std::size_t request_count() const;
  [[nodiscard]] std::vector<SeenRequest> requests() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A forward proxy for plain-HTTP URLs: it takes requests in absolute form
// ("GET http://host:port/path"), fetches them and hands back the answer.
class FakeProxy {
 public:
  FakeProxy();
  ~FakeProxy();
  FakeProxy(const FakeProxy&) = delete;
  FakeProxy& operator=(const FakeProxy&) = delete;

  [[nodiscard]] std::string url() const;  // "http://127.0.0.1:{port}"
  // The absolute targets it forwarded, in order.
  [[nodiscard]] std::vector<std::string> forwarded() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The text of a recorded service answer under the shared fixtures directory
// (for example "doi-csl-json/....json").
[[nodiscard]] std::string recorded_answer(std::string_view relative_path);

// The DOI of the recorded Science article (doi-csl-json/…science.169…).
inline constexpr const char* kScienceDoi = "10.1126/science.169.3946.635";

}  // namespace citeforge::testing
