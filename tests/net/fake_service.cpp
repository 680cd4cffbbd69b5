#include "net/fake_service.hpp"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/utils.hpp"
#include "test_support.hpp"

namespace citeforge::testing {
namespace {

// Copies out what the tests inspect, so the record outlives the httplib request.
SeenRequest seen_of(const httplib::Request& req) {
  SeenRequest seen;
  seen.method = req.method;
  seen.target = req.target;
  seen.client_port = req.remote_port;
  for (const auto& [name, value] : req.headers) seen.headers.emplace_back(name, value);
  return seen;
}

// Starts `server` on a free loopback port and waits until it accepts.
int start(httplib::Server& server, std::thread& thread, bool keep_alive = false) {
  // Unless asked to keep them, each answer closes its connection: a kept-alive
  // one holds the server's stop until the idle connection times out.
  if (keep_alive) {
    // A one-second idle timeout bounds how long an open connection can delay stop().
    server.set_keep_alive_timeout(1);
  } else {
    // One request per connection: each connection closes after its answer.
    server.set_keep_alive_max_count(1);
  }
  // Binding before listening yields the port at once, before the thread even starts.
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("could not bind a loopback port");
  // The thread holds `server` by reference, so the server must outlive the join that the
  // destructors do.
  thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

void answer(const FakeReply& reply, httplib::Response& res) {
  // Sleeps on the handler thread, before any status or header is set.
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.cut_off) {
    const std::string half = reply.body.substr(0, reply.body.size() / 2);
    // For example, a 4000-byte body announces 4000 bytes, writes 2000, and returning false ends
    // the connection.
    res.set_content_provider(reply.body.size(), reply.content_type,
                             [half](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write(half.data(), half.size());
                               return false;  // closes the connection mid-body
                             });
  } else if (reply.announced_bytes > 0) {
    // The client is promised `announced_bytes` bytes but gets only 4 before the connection ends.
    res.set_content_provider(reply.announced_bytes, reply.content_type,
                             [](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write("xxxx", 4);
                               return false;
                             });
  } else if (reply.stream_bytes > 0) {
    const std::string head = reply.body;
    const std::size_t total = reply.stream_bytes;
    // Shared, so every call of the provider adds to one running count.
    auto sent = std::make_shared<std::size_t>(0);
    res.set_chunked_content_provider(reply.content_type,
                                     [head, total, sent](std::size_t, httplib::DataSink& sink) {
                                       if (*sent == 0 && !head.empty())
                                         sink.write(head.data(), head.size());
                                       // One 1 MiB block, built once and reused for every chunk.
                                       static const std::string filler(1 << 20, 'x');
                                       if (*sent >= total) {
                                         sink.done();
                                         return true;
                                       }
                                       // For example, a total of 3 MiB + 5 is sent as 1 MiB, 1
                                       // MiB, 1 MiB, then 5 bytes, and the next call ends the
                                       // stream.
                                       const std::size_t n = std::min(filler.size(), total - *sent);
                                       *sent += n;
                                       return sink.write(filler.data(), n);
                                     });
  } else {
    res.set_content(reply.body, reply.content_type);
  }
}

}  // namespace

// With duplicate headers, the first match wins.
std::string SeenRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (equals_ignore_ascii_case(n, name)) return v;
  }
  return {};
}

bool SeenRequest::has_header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (equals_ignore_ascii_case(n, name)) return true;
  }
  return false;
}

struct FakeService::State {
  FakeRoute route;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<SeenRequest> seen;
};

FakeService::FakeService(FakeRoute route, bool keep_alive) : state_(std::make_unique<State>()) {
  state_->route = std::move(route);
  State* state = state_.get();
  // The lock covers only the push, so a slow route or delayed answer never blocks request_count or
  // requests.
  state->server.Get(".*", [state](const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen = seen_of(req);
    {
      const std::lock_guard lock(state->mutex);
      state->seen.push_back(seen);
    }
    answer(state->route(seen), res);
  });
  // Started last, once the route and handler are in place.
  state->port = start(state->server, state->thread, keep_alive);
}

FakeService::~FakeService() {
  // stop() must come first, or join would wait forever on the listening thread.
  state_->server.stop();
  state_->thread.join();
}

std::string FakeService::base_url() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/";
}

int FakeService::port() const { return state_->port; }

std::size_t FakeService::request_count() const {
  const std::lock_guard lock(state_->mutex);
  return state_->seen.size();
}

std::vector<SeenRequest> FakeService::requests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->seen;
}

struct FakeProxy::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<std::string> forwarded;
};

FakeProxy::FakeProxy() : state_(std::make_unique<State>()) {
  State* state = state_.get();
  state->server.Get(".*", [state](const httplib::Request& req, httplib::Response& res) {
    {
      const std::lock_guard lock(state->mutex);
      state->forwarded.push_back(req.target);
    }
    // "http://host:port/path?query" -> host:port and /path?query.
    const std::string prefix = "http://";
    // Checks for a prefix. An origin-form target gets 400 but is still listed in `forwarded`.
    if (req.target.rfind(prefix, 0) != 0) {
      res.status = 400;
      return;
    }
    const std::size_t slash = req.target.find('/', prefix.size());
    const std::string authority = req.target.substr(prefix.size(), slash - prefix.size());
    const std::string path = slash == std::string::npos ? "/" : req.target.substr(slash);
    httplib::Client upstream("http://" + authority);
    httplib::Headers headers;
    for (const auto& [name, value] : req.headers) {
      // Host is left for the upstream client to set, and Proxy-Connection applies only to the hop
      // to the proxy.
      if (equals_ignore_ascii_case(name, "Host") ||
          equals_ignore_ascii_case(name, "Proxy-Connection")) {
        continue;
      }
      headers.emplace(name, value);
    }
    httplib::Result result = upstream.Get(path, headers);
    if (!result) {
      res.status = 502;
      return;
    }
    res.status = result->status;
    // Only the status, body and Content-Type come back. Other upstream headers are dropped.
    res.set_content(result->body, result->get_header_value("Content-Type"));
  });
  state->port = start(state->server, state->thread);
}

FakeProxy::~FakeProxy() {
  state_->server.stop();
  state_->thread.join();
}

std::string FakeProxy::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

std::vector<std::string> FakeProxy::forwarded() const {
  const std::lock_guard lock(state_->mutex);
  return state_->forwarded;
}

std::string recorded_answer(std::string_view relative_path) {
  return read_text(std::filesystem::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures" /
                   relative_path);
}

}  // namespace citeforge::testing
