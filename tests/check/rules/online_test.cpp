// The network rules against fake services on the loopback interface: the
// reachability of URLs and DOIs, the DOI redirect rule with its fix, the
// retraction lookup and its cache, the limit of entries in flight, and input
// that must neither hang the run nor reach beyond http and https.
#include "check/rules/online.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "check/main.hpp"
#include "check/rules/rule_harness.hpp"
#include "net/cached_get.hpp"
#include "net/fake_service.hpp"
#include "test_support.hpp"

namespace citeforge::check {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeService;
using testing::SeenRequest;

constexpr LintRule kOnlineRules[] = {LintRule::BIB20, LintRule::BIB21, LintRule::BIB28,
                                     LintRule::BIB30};

FakeReply status_reply(int status) {
  FakeReply reply;
  reply.status = status;
  reply.content_type = "text/html";
  reply.body = "<html></html>";
  return reply;
}

FakeReply redirect_to(const std::string& location) {
  FakeReply reply = status_reply(302);
  reply.headers = {{"Location", location}};
  return reply;
}

FakeReply json_reply(std::string body) {
  FakeReply reply;
  reply.body = std::move(body);
  return reply;
}

// A run's online access over a fresh cache, with the given services and a
// short request limit; `now` can be moved to age the cache.
class OnlineRules : public ::testing::Test {
 protected:
  OnlineAccess access(net::Services services = {}) {
    net::OnlineSettings settings;
    settings.services = std::move(services);
    settings.cache_dir = dir_.path() / "cache";
    settings.now = [this] { return now_.load(); };
    settings.wait = [](std::chrono::seconds) {};
    client_ = std::move(*net::open_online_client(std::move(settings)));
    return OnlineAccess{client_, 500ms};
  }

  // The findings of the network rules `rules` on `source`.
  static DiagnosticList check(std::string_view source, const OnlineAccess& online,
                              std::span<const LintRule> rules = kOnlineRules) {
    auto found =
        run_checks(source, Dialect::BibTeX, rule_harness::only_rules(rules, LintConfig{}), &online);
    EXPECT_TRUE(found.has_value());
    return found ? std::move(*found) : DiagnosticList{};
  }

  testing::TempDir dir_;
  net::OnlineClient client_;
  std::atomic<std::uint64_t> now_{1'700'000'000};
};

std::vector<std::string> messages(const DiagnosticList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list[i].message);
  return out;
}

std::string url_entry(const std::string& url) {
  return "@misc{a,\n  title = {T},\n  url = {" + url + "},\n}\n";
}

// One probe per case; the methods the server saw show whether a GET followed
// the HEAD.
TEST_F(OnlineRules, UrlReachabilityByStatus) {
  FakeService site([](const SeenRequest& req) {
    const std::string path = req.target;
    if (path == "/ok") return status_reply(200);
    if (path == "/no-content") return status_reply(204);
    if (path.starts_with("/hop/")) {
      const int left = path.back() - '0';
      return left == 0 ? status_reply(200) : redirect_to("/hop/" + std::to_string(left - 1));
    }
    if (path == "/no-head-405" || path == "/no-head-501") {
      if (req.method == "HEAD") return status_reply(path.ends_with("405") ? 405 : 501);
      return status_reply(200);
    }
    if (path == "/no-head-huge-body") {
      if (req.method == "HEAD") return status_reply(405);
      FakeReply huge = status_reply(200);
      huge.stream_bytes = std::size_t{60} << 20;       // above the client's body limit
      huge.content_type = "application/octet-stream";  // not compressed on the way
      return huge;
    }
    if (path == "/head-only-405") return status_reply(405);
    if (path == "/forbidden") return status_reply(403);
    if (path == "/missing") return status_reply(404);
    if (path == "/loop") return redirect_to("/loop");
    if (path == "/slow") {
      FakeReply slow = status_reply(200);
      slow.delay = 1500ms;
      return slow;
    }
    return status_reply(500);
  });
  const OnlineAccess online = access();
  const std::string base = site.base_url();
  const struct {
    const char* path;
    const char* message;  // "" for none; a prefix for transport errors
    std::vector<std::string> methods;
  } cases[] = {
      {"ok", "", {"HEAD"}},
      {"no-content", "", {"HEAD"}},
      {"hop/3", "", {"HEAD", "HEAD", "HEAD", "HEAD"}},
      {"no-head-405", "", {"HEAD", "GET"}},
      {"no-head-501", "", {"HEAD", "GET"}},
      {"no-head-huge-body", "", {"HEAD", "GET"}},
      {"head-only-405",
       "URL returned `405 Method Not Allowed`, not a successful response",
       {"HEAD", "GET"}},
      {"forbidden", "URL returned `403 Forbidden`, not a successful response", {"HEAD"}},
      {"missing", "URL returned `404 Not Found`, not a successful response", {"HEAD"}},
      {"loop", "URL could not be reached: ", {}},
      {"slow", "URL could not be reached: ", {"HEAD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::size_t before = site.request_count();
    const auto started = std::chrono::steady_clock::now();
    const DiagnosticList found = check(url_entry(base + c.path), online);
    // The slow answer is given up at the request limit, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1200ms);
    if (*c.message == '\0') {
      EXPECT_TRUE(found.empty()) << ::testing::PrintToString(messages(found));
    } else {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].rule, LintRule::BIB20);
      EXPECT_TRUE(std::string(found[0].message).starts_with(c.message)) << found[0].message;
      EXPECT_EQ(found[0].help, "Check the URL manually");
    }
    if (c.methods.empty()) continue;
    std::vector<std::string> methods;
    const std::vector<SeenRequest> seen = site.requests();
    for (std::size_t i = before; i < seen.size(); ++i) methods.push_back(seen[i].method);
    EXPECT_EQ(methods, c.methods);
  }
}

// A server that sends its answer a byte at a time, forever: only a limit on
// the whole request ends it. Bounded so that it stops by itself.
class TricklingServer {
 public:
  TricklingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "could not listen on the loopback interface";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TricklingServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  TricklingServer(const TricklingServer&) = delete;
  TricklingServer& operator=(const TricklingServer&) = delete;

  [[nodiscard]] std::string url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
  }

 private:
  void serve() {
    for (int round = 0; round < 200 && !stop_; ++round) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      char request[4096];
      const ssize_t got = ::read(connection, request, sizeof request);
      (void)got;  // whatever was asked, the answer is the same
      const std::string head = "HTTP/1.1 200 OK\r\nX-Slow: ";
      bool open = ::send(connection, head.data(), head.size(), MSG_NOSIGNAL) > 0;
      for (int byte = 0; open && byte < 400 && !stop_; ++byte) {
        std::this_thread::sleep_for(25ms);
        open = ::send(connection, "a", 1, MSG_NOSIGNAL) == 1;
      }
      ::close(connection);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Values that are no http or https URL, a refused connection and an endless
// answer: each one finding, none read anything or hang. The file: URL would
// name a file that exists.
TEST_F(OnlineRules, BadUrlsEndInOneFindingEach) {
  const fs::path secret = dir_.path() / "secret.txt";
  write_text(secret, "TOP-SECRET-CONTENT");
  std::string closed_port;
  {
    FakeService gone([](const SeenRequest&) { return status_reply(200); });
    closed_port = gone.base_url();
  }
  TricklingServer trickle;
  const OnlineAccess online = access();
  const std::string cases[] = {
      "see the website",
      "www.example.org/page",
      "ftp://127.0.0.1/pub/file",
      "file://" + secret.string(),
      "javascript:alert(1)",
      closed_port,
      trickle.url(),
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    const auto started = std::chrono::steady_clock::now();
    const DiagnosticList found = check(url_entry(url), online, std::array{LintRule::BIB20});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
    ASSERT_EQ(found.size(), 1u);
    const std::string message(found[0].message);
    EXPECT_TRUE(message.starts_with("URL could not be reached: ")) << message;
    EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos) << message;
  }
}

// Redirects into file: are not followed either.
TEST_F(OnlineRules, RedirectToAFileIsNotFollowed) {
  const fs::path secret = dir_.path() / "secret.txt";
  write_text(secret, "TOP-SECRET-CONTENT");
  FakeService site([&](const SeenRequest&) { return redirect_to("file://" + secret.string()); });
  const OnlineAccess online = access();
  const Result<std::string> landed = final_url(online, site.base_url() + "x");
  EXPECT_FALSE(landed.has_value());
  const DiagnosticList found = check(url_entry(site.base_url() + "x"), online);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(std::string(found[0].message).starts_with("URL could not be reached: "));
}

TEST(SameUrl, ComparesWithoutFragmentAndOneTrailingSlash) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"https://example.org/a/b", "https://example.org/a/b", true},
      {"https://example.org/a/b#section-2", "https://example.org/a/b", true},
      {"https://example.org/a/b/", "https://example.org/a/b", true},
      {"https://example.org/a/b/#top", "https://example.org/a/b#end", true},
      {"https://example.org", "https://example.org/", true},
      {"HTTPS://Example.ORG:443/a", "https://example.org/a", true},
      {"http://example.org:80/a/./c/../b", "http://example.org/a/b", true},
      {"https://example.org/a b", "https://example.org/a%20b", true},
      {"https://example.org/a/b//", "https://example.org/a/b", false},
      {"https://example.org/a?v=2", "https://example.org/a", false},
      {"https://example.org/a?v=2", "https://example.org/a?v=3", false},
      {"http://example.org/a", "https://example.org/a", false},
      {"https://example.org:8443/a", "https://example.org/a", false},
      {"https://example.org/A", "https://example.org/a", false},
      // Not URLs: compared as texts without their trailing slashes.
      {"example.org/a//", "example.org/a", true},
      {"example.org/a#x", "example.org/a", false},
      {"https://example.org/a/", "example.org/a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(same_url(c.a, c.b), c.same);
    EXPECT_EQ(same_url(c.b, c.a), c.same);
  }
}

// The resolver sends each DOI to its landing page; BIB30 asks for the DOI
// in its normal form, BIB21 compares the landing page with the url field.
TEST_F(OnlineRules, DoiReachabilityAndRedirect) {
  std::string landing_base;
  FakeService resolver([&](const SeenRequest& req) {
    if (req.target == "/10.1000/abc") return redirect_to(landing_base + "article/abc");
    if (req.target.starts_with("/article/")) return status_reply(200);
    if (req.target == "/10.1000/paywall") return redirect_to(landing_base + "login");
    if (req.target == "/login") return status_reply(403);
    return status_reply(404);
  });
  landing_base = resolver.base_url();
  net::Services services;
  services.doi_resolver = resolver.base_url();
  const OnlineAccess online = access(services);
  const std::string landing = landing_base + "article/abc";

  const struct {
    const char* name;
    std::string doi;
    std::string url;  // "" for no url field
    std::vector<std::string> messages;
  } cases[] = {
      {"landing page", "DOI:10.1000/ABC", landing, {"URL is exactly where the DOI redirects to"}},
      {"with fragment",
       "10.1000/abc",
       landing + "#sec1",
       {"URL is exactly where the DOI redirects to"}},
      {"with slash", "10.1000/abc", landing + "/", {"URL is exactly where the DOI redirects to"}},
      {"other query", "10.1000/abc", landing + "?page=2", {}},
      {"other page", "10.1000/abc", landing_base + "article/other", {}},
      {"no url", "10.1000/abc", "", {}},
      {"unknown doi",
       "10.1000/none",
       landing,
       {"DOI returned `404 Not Found`, not a successful response"}},
      {"landing forbidden",
       "10.1000/paywall",
       "",
       {"DOI returned `403 Forbidden`, not a successful response"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string source = "@misc{a,\n  doi = {" + c.doi + "},\n";
    if (!c.url.empty()) source += "  url = {" + c.url + "},\n";
    source += "}\n";
    const std::array rules = {LintRule::BIB21, LintRule::BIB30};
    const DiagnosticList found = check(source, online, rules);
    EXPECT_EQ(messages(found), c.messages);
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Diagnostic d = found[i];
      const std::string spanned = source.substr(d.start, d.end - d.start);
      EXPECT_EQ(spanned, d.rule == LintRule::BIB21 ? c.url : c.doi);
      if (d.rule == LintRule::BIB21) {
        EXPECT_EQ(d.help, "Remove the redundant URL field");
        EXPECT_EQ(rule_harness::fixed_text(source, found),
                  "@misc{a,\n  doi = {" + c.doi + "},\n}\n");
      } else {
        EXPECT_EQ(d.help, "Check the DOI manually");
      }
    }
  }
  // The DOI was asked for in its normal form.
  const std::vector<SeenRequest> seen = resolver.requests();
  EXPECT_TRUE(std::ranges::any_of(
      seen, [](const SeenRequest& r) { return r.target == "/10.1000/abc" && r.method == "HEAD"; }));
}

// A url field that is itself a resolver link is left to the URL rule, even
// where it is exactly where the DOI leads. Both go through a proxy here, so
// that the resolver's own host name can stand in the url field.
TEST_F(OnlineRules, ResolverLinkInUrlIsNotReported) {
  FakeService proxy([](const SeenRequest& req) {
    if (req.target == "http://doi.org/10.1000/moved") return redirect_to("http://journal.test/x");
    return status_reply(200);
  });
  ::setenv("http_proxy", proxy.base_url().c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  net::Services services;
  services.doi_resolver = "http://doi.org/";
  const OnlineAccess online = access(services);
  const std::array rules = {LintRule::BIB21};
  const DiagnosticList resolver_link =
      check("@misc{a, doi = {10.1000/abc}, url = {http://doi.org/10.1000/abc}}\n", online, rules);
  const DiagnosticList landing =
      check("@misc{a, doi = {10.1000/moved}, url = {http://journal.test/x}}\n", online, rules);
  ::unsetenv("http_proxy");
  EXPECT_TRUE(resolver_link.empty());
  EXPECT_EQ(messages(landing),
            std::vector<std::string>{"URL is exactly where the DOI redirects to"});
  EXPECT_GE(proxy.request_count(), 2u);
}

TEST_F(OnlineRules, RetractionLookup) {
  FakeService openalex([](const SeenRequest& req) {
    if (req.target.find("%2FRetracted&") != std::string::npos) {
      return json_reply(R"({"results":[{"is_retracted":true}]})");
    }
    if (req.target.find("%2Ffine&") != std::string::npos) {
      return json_reply(R"({"results":[{"is_retracted":false}],"meta":{}})");
    }
    if (req.target.find("%2Funknown&") != std::string::npos) return json_reply(R"({"results":[]})");
    if (req.target.find("%2Fgone&") != std::string::npos) return status_reply(404);
    if (req.target.find("%2Ftyped&") != std::string::npos) {
      return json_reply(R"({"results":[{"is_retracted":"yes"}]})");
    }
    return json_reply("<html>not json");
  });
  net::Services services;
  services.openalex = openalex.base_url();
  const OnlineAccess online = access(services);
  const std::array rules = {LintRule::BIB28};
  const struct {
    const char* doi;
    bool reported;
  } cases[] = {{"10.1000/Retracted", true}, {"10.1000/fine", false},  {"10.1000/unknown", false},
               {"10.1000/gone", false},     {"10.1000/typed", false}, {"10.1000/broken", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doi);
    const std::string source = std::string("@misc{a, doi = {") + c.doi + "}}\n";
    const DiagnosticList found = check(source, online, rules);
    if (!c.reported) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rule, LintRule::BIB28);
    EXPECT_EQ(found[0].message, "This work has been retracted according to OpenAlex");
    EXPECT_EQ(found[0].help, "Remove or replace this reference");
    EXPECT_EQ(source.substr(found[0].start, found[0].end - found[0].start), c.doi);
  }
  // The DOI as written, and the three query pairs in order.
  EXPECT_EQ(openalex.requests().front().target,
            "/works?filter=doi%3A10.1000%2FRetracted&select=is_retracted&per-page=1");

  // Within a day every answer but the unusable ones comes from the cache.
  const std::size_t asked = openalex.request_count();
  for (const auto& c : cases)
    (void)check(std::string("@misc{a, doi = {") + c.doi + "}}\n", online, rules);
  EXPECT_EQ(openalex.request_count(), asked + 2);  // "typed" and "broken" again

  // A day later the retracted work is asked for again, and still reported.
  now_ += kRetractionCacheTtlS;
  const std::size_t before = openalex.request_count();
  EXPECT_EQ(check("@misc{a, doi = {10.1000/Retracted}}\n", online, rules).size(), 1u);
  EXPECT_EQ(openalex.request_count(), before + 1);
}

// No more than eight entries are checked at once, and eight are: sixteen
// slow answers spread over two services take two rounds, not one or more.
TEST_F(OnlineRules, EightEntriesInFlight) {
  std::atomic<int> in_flight{0};
  std::atomic<int> most{0};
  auto slow = [&](const SeenRequest&) {
    const int now = ++in_flight;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(200ms);
    --in_flight;
    return status_reply(200);
  };
  FakeService first(slow);
  FakeService second(slow);
  std::string source;
  for (int i = 0; i < 16; ++i) {
    const FakeService& site = i % 2 == 0 ? first : second;
    source += "@misc{e" + std::to_string(i) + ", url = {" + site.base_url() + "p" +
              std::to_string(i) + "}}\n";
  }
  const OnlineAccess online = access();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(check(source, online).empty());
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(most.load(), 8);
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 750ms);
}

// The command: online findings are placed by position among the others and
// count towards the result; --fix removes a url that repeats the DOI's target.
class OnlineCommand : public OnlineRules {
 protected:
  struct Run {
    Result<int> status;
    std::string out;
  };
  Run run(const std::string& text, bool fix, const net::Services& services) {
    write_text(dir_.path() / "refs.bib", text);
    testing::CurrentDir cwd(dir_.path());
    std::istringstream in;
    std::ostringstream out, err;
    OnlineCheckSettings settings;
    settings.net.services = services;
    settings.net.cache_dir = dir_.path() / "cache";
    settings.timeout = 500ms;
    Result<int> status = run_check_command("refs.bib", Dialect::BibTeX, fix, true, base_layers(),
                                           CommandIo{in, out, err}, settings);
    return {std::move(status), out.str()};
  }
};

TEST_F(OnlineCommand, ReportsInPlaceAndFixes) {
  std::string base;
  std::mutex asked_mutex;
  std::map<std::string, int> asked;  // requests by target
  FakeService resolver([&](const SeenRequest& req) {
    {
      const std::lock_guard lock(asked_mutex);
      ++asked[req.target];
    }
    if (req.target == "/10.1000/abc") return redirect_to(base + "article/abc");
    if (req.target == "/article/abc" || req.target.starts_with("/works")) {
      return req.target.starts_with("/works") ? json_reply(R"({"results":[]})") : status_reply(200);
    }
    return status_reply(404);
  });
  base = resolver.base_url();
  net::Services services;
  services.doi_resolver = base;
  services.openalex = base;
  const std::string text = "@misc{a,\n  title = {T},\n  url = {" + base +
                           "dead},\n  note = {},\n}\n\n@misc{b,\n  title = {U},\n  doi = "
                           "{10.1000/abc},\n  url = {" +
                           base + "article/abc},\n}\n";

  const Run report = run(text, false, services);
  ASSERT_TRUE(report.status.has_value()) << report.status.error().message;
  EXPECT_EQ(*report.status, 1);
  // BIB20 on the url comes before BIB38 on the later empty note.
  const std::size_t dead = report.out.find("BIB20");
  const std::size_t empty = report.out.find("BIB38");
  const std::size_t redirect = report.out.find("BIB21");
  ASSERT_NE(dead, std::string::npos);
  ASSERT_NE(empty, std::string::npos);
  ASSERT_NE(redirect, std::string::npos);
  EXPECT_LT(dead, empty);
  EXPECT_LT(empty, redirect);
  EXPECT_NE(report.out.find("URL returned `404 Not Found`, not a successful response"),
            std::string::npos);
  EXPECT_NE(report.out.find("Found 3 errors."), std::string::npos);

  {
    const std::lock_guard lock(asked_mutex);
    asked.clear();
  }
  const Run fixed = run(text, true, services);
  ASSERT_TRUE(fixed.status.has_value());
  EXPECT_EQ(fixed.out, "Found 3 errors (2 fixed, 1 remaining).\n");
  // Both entries change and are checked again, without asking again.
  {
    const std::lock_guard lock(asked_mutex);
    EXPECT_EQ(asked["/dead"], 1);
    EXPECT_EQ(asked["/10.1000/abc"], 2);  // the probe (HEAD) and the redirect (GET)
  }
  EXPECT_EQ(read_text(dir_.path() / "refs.bib"),
            "@misc{a,\n  title = {T},\n  url = {" + base +
                "dead},\n}\n\n@misc{b,\n  title = {U},\n  doi = {10.1000/abc},\n}\n");
}

// The network library is mapped only by a run that goes online; the
// dynamic loader's report of the libraries it loads shows which did.
TEST(OnlineCheck, OfflineCheckLoadsNoNetworkLibrary) {
  testing::TempDir dir;
  // A file: URL gives the online run something to ask without any traffic.
  write_text(dir.path() / "refs.bib", "@misc{a, title = {T}, url = {file:///nothing}}\n");
  auto loaded_libraries = [&](const std::string& options) {
    const std::string command = "cd '" + dir.path().string() + "' && LD_DEBUG=libs '" +
                                testing::citeforge_binary() + "' check " + options +
                                " refs.bib 2>&1 >/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
    return out;
  };
  EXPECT_EQ(loaded_libraries("").find("libcurl"), std::string::npos);
  EXPECT_NE(loaded_libraries("--online").find("libcurl"), std::string::npos);
}

}  // namespace
}  // namespace citeforge::check
