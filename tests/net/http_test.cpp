#include "net/http.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/fake_service.hpp"

namespace citeforge::net {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::SeenRequest;

std::shared_ptr<HttpClient> make_client(HttpClientOptions options = {}) {
  Result<std::shared_ptr<HttpClient>> client = HttpClient::create(options);
  if (!client) ADD_FAILURE() << client.error().message;
  return client ? *client : nullptr;
}

HttpRequest get_of(std::string url, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeout = timeout;
  return request;
}

// A redirect chain is followed to its end, and the answer carries the final
// URL and the final answer's headers; an eleventh redirect is an error.
TEST(HttpClient, FollowsAtMostTenRedirects) {
  FakeService service([](const SeenRequest& req) {
    // "/hop/N" redirects to "/hop/N-1"; "/hop/0" answers.
    const int n = std::stoi(req.target.substr(5));
    FakeReply reply;
    if (n == 0) {
      reply.body = "arrived";
      reply.headers = {{"X-Final", "yes"}};
    } else {
      reply.status = 302;
      reply.headers = {{"Location", "/hop/" + std::to_string(n - 1)}, {"X-Hop", "1"}};
    }
    return reply;
  });
  const auto client = make_client();
  ASSERT_TRUE(client);

  Result<HttpResponse> ten = client->get(get_of(service.base_url() + "hop/10"));
  ASSERT_TRUE(ten) << ten.error().message;
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "arrived");
  EXPECT_EQ(ten->final_url, service.base_url() + "hop/0");
  EXPECT_EQ(ten->header("x-final"), "yes");
  EXPECT_FALSE(ten->header("X-Hop")) << "headers of intermediate answers are dropped";

  Result<HttpResponse> eleven = client->get(get_of(service.base_url() + "hop/11"));
  ASSERT_FALSE(eleven);
  EXPECT_NE(eleven.error().message.find("hop/11"), std::string::npos) << eleven.error().message;

  // Without redirects the 3xx answer itself comes back.
  const auto plain = make_client({.max_redirects = 0});
  Result<HttpResponse> one = plain->get(get_of(service.base_url() + "hop/1"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 302);
  EXPECT_EQ(one->header("Location"), "/hop/0");
}

// Transport failures are errors naming the URL, and never outlast the
// request's limit: a slow service, a body cut off mid-way, a TLS handshake
// with a server that speaks no TLS, a port nobody listens on.
TEST(HttpClient, TransportFailuresAreErrorsWithinTheTimeout) {
  FakeService service([](const SeenRequest& req) {
    FakeReply reply;
    reply.body = std::string(4000, 'a');
    if (req.target == "/slow") reply.delay = std::chrono::milliseconds(1500);
    if (req.target == "/cut") reply.cut_off = true;
    return reply;
  });
  const auto client = make_client();
  ASSERT_TRUE(client);
  std::string closed_port;
  {
    FakeService gone([](const SeenRequest&) { return FakeReply{}; });
    closed_port = std::to_string(gone.port());
  }
  const struct {
    const char* name;
    std::string url;
  } cases[] = {
      {"slow", service.base_url() + "slow"},
      {"cut off", service.base_url() + "cut"},
      {"no TLS", "https://127.0.0.1:" + std::to_string(service.port()) + "/tls"},
      {"refused", "http://127.0.0.1:" + closed_port + "/"},
      {"not a URL", "ht!tp:/nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    Result<HttpResponse> response = client->get(get_of(c.url, std::chrono::milliseconds(400)));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().message.find(c.url), std::string::npos) << response.error().message;
    EXPECT_LT(took, std::chrono::milliseconds(1400));
  }
}

// A body above 50 MB is refused, whether its length is announced or only
// found out while it streams in.
TEST(HttpClient, RefusesBodiesAboveFiftyMegabytes) {
  FakeService service([](const SeenRequest& req) {
    FakeReply reply;
    if (req.target == "/streamed") reply.stream_bytes = kMaxBodyBytes + 1;
    if (req.target == "/announced") reply.announced_bytes = kMaxBodyBytes + 1;
    if (req.target == "/limit") reply.stream_bytes = kMaxBodyBytes;
    return reply;
  });
  const auto client = make_client();
  ASSERT_TRUE(client);
  for (const char* path : {"streamed", "announced"}) {
    SCOPED_TRACE(path);
    Result<HttpResponse> response =
        client->get(get_of(service.base_url() + path, std::chrono::seconds(20)));
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().message.find("larger than 50 MB"), std::string::npos)
        << response.error().message;
  }
  Result<HttpResponse> at_limit =
      client->get(get_of(service.base_url() + "limit", std::chrono::seconds(20)));
  ASSERT_TRUE(at_limit) << at_limit.error().message;
  EXPECT_EQ(at_limit->body.size(), kMaxBodyBytes);
}

// The body is decoded by the charset of its Content-Type; a byte-order mark
// overrides it; unknown charsets read as UTF-8; bytes that do not decode
// become U+FFFD.
TEST(HttpClient, DecodesBodiesByCharsetAndByteOrderMark) {
  const struct {
    const char* name;
    std::string bytes;
    const char* content_type;
    std::string text;
  } cases[] = {
      {"no charset", "caf\xC3\xA9", "application/json", "caf\xC3\xA9"},
      {"latin-1", "caf\xE9", "text/plain; charset=ISO-8859-1", "caf\xC3\xA9"},
      {"quoted charset", "caf\xE9", "text/plain; format=flowed; charset=\"latin1\"", "caf\xC3\xA9"},
      {"windows-1252", "\x93q\x94", "text/html;charset=windows-1252", "\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"shift_jis", "\x93\xfa\x96\x7b", "text/plain; charset=Shift_JIS",
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"bad utf-8",
       "a\xFF"
       "b",
       "application/json; charset=utf-8",
       "a\xEF\xBF\xBD"
       "b"},
      {"unknown charset", "caf\xC3\xA9", "text/plain; charset=no-such-thing", "caf\xC3\xA9"},
      {"utf-8 bom over latin-1",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "text/plain; charset=latin1", "caf\xC3\xA9"},
      {"utf-16le bom",
       std::string("\xFF\xFE"
                   "h\0i\0",
                   6),
       "text/plain; charset=utf-8", "hi"},
      {"utf-16be bom", std::string("\xFE\xFF\0h\0i", 6), "text/plain", "hi"},
      {"undecodable in shift_jis", "\x82", "text/plain; charset=Shift_JIS", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_body_text(c.bytes, c.content_type), c.text);
  }

  // The same through a real answer.
  FakeService service([](const SeenRequest&) {
    FakeReply reply;
    reply.body = "M\xFCller";
    reply.content_type = "text/plain; charset=iso-8859-1";
    return reply;
  });
  const auto client = make_client();
  ASSERT_TRUE(client);
  Result<HttpResponse> response = client->get(get_of(service.base_url() + "x"));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->text(), "M\xC3\xBCller");
}

// Plain-HTTP requests go through the proxy that http_proxy names.
TEST(HttpClient, GoesThroughTheProxyOfTheEnvironment) {
  FakeService service([](const SeenRequest& req) {
    FakeReply reply;
    reply.body = "via " + req.target;
    return reply;
  });
  testing::FakeProxy proxy;
  ::setenv("http_proxy", proxy.url().c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  const auto client = make_client();
  Result<HttpResponse> response = client->get(get_of(service.base_url() + "page?q=1"));
  ::unsetenv("http_proxy");
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, "via /page?q=1");
  ASSERT_EQ(proxy.forwarded().size(), 1u);
  EXPECT_EQ(proxy.forwarded()[0], service.base_url() + "page?q=1");
}

// Requests in a row, even from different threads, reuse an open connection
// instead of connecting anew.
TEST(HttpClient, ReusesConnections) {
  FakeService service([](const SeenRequest&) { return FakeReply{}; }, /*keep_alive=*/true);
  const auto client = make_client();
  ASSERT_TRUE(client);
  for (int i = 0; i < 4; ++i) {
    std::jthread([&] { ASSERT_TRUE(client->get(get_of(service.base_url() + "a"))); }).join();
  }
  const std::vector<SeenRequest> seen = service.requests();
  ASSERT_EQ(seen.size(), 4u);
  for (const SeenRequest& req : seen) EXPECT_EQ(req.client_port, seen[0].client_port);
}

// Status lines and status errors name the code, its reason and the URL.
TEST(HttpClient, StatusErrorsNameStatusAndUrl) {
  EXPECT_EQ(status_line(404), "404 Not Found");
  EXPECT_EQ(status_line(301), "301 Moved Permanently");
  EXPECT_EQ(status_line(599), "599");
  HttpResponse response;
  response.status = 503;
  response.final_url = "https://example.org/x";
  EXPECT_EQ(status_error(response).message,
            "HTTP status server error (503 Service Unavailable) for url (https://example.org/x)");
}

// HEAD asks without a body; a GET for the headers only ends at the final
// answer's first body byte, so a body above the size limit is no error.
TEST(HttpClient, HeadAndHeadersOnlyReadNoBody) {
  FakeService service([](const SeenRequest& req) {
    if (req.target == "/moved") {
      FakeReply moved;
      moved.status = 301;
      moved.headers = {{"Location", "/huge"}};
      return moved;
    }
    FakeReply reply;
    reply.headers = {{"X-Method", req.method}};
    reply.stream_bytes = std::size_t{60} << 20;
    reply.content_type = "application/octet-stream";  // not compressed on the way
    return reply;
  });
  const auto client = make_client();
  ASSERT_TRUE(client);
  HttpRequest head = get_of(service.base_url() + "moved");
  head.method = HttpMethod::Head;
  Result<HttpResponse> headed = client->send(head);
  ASSERT_TRUE(headed) << headed.error().message;
  EXPECT_EQ(headed->status, 200);
  EXPECT_EQ(headed->final_url, service.base_url() + "huge");
  EXPECT_EQ(headed->header("X-Method"), "HEAD");
  EXPECT_EQ(headed->body, "");

  HttpRequest headers_only = get_of(service.base_url() + "moved");
  headers_only.headers_only = true;
  Result<HttpResponse> got = client->send(headers_only);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->final_url, service.base_url() + "huge");
  EXPECT_EQ(got->header("X-Method"), "GET");
  EXPECT_EQ(got->body, "");
}

// Nothing but http and https is requested, neither as given nor through a
// redirect, and no scheme is guessed for a URL without one.
TEST(HttpClient, RequestsOnlyHttpAndHttps) {
  FakeService service([](const SeenRequest& req) {
    FakeReply reply;
    if (req.target == "/x") {
      reply.status = 302;
      reply.headers = {{"Location", "file:///etc/hostname"}};
    }
    return reply;
  });
  const auto client = make_client();
  ASSERT_TRUE(client);
  for (const std::string url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "javascript:1",
                                "127.0.0.1/x", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(url);
    Result<HttpResponse> refused = client->send(get_of(url));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("only http and https URLs can be requested"),
              std::string::npos);
  }
  EXPECT_EQ(service.request_count(), 0u);
  Result<HttpResponse> redirected = client->send(get_of(service.base_url() + "x"));
  EXPECT_FALSE(redirected);
  EXPECT_EQ(service.request_count(), 1u);
  Result<HttpResponse> upper =
      client->send(get_of("HTTP://127.0.0.1:" + std::to_string(service.port()) + "/y"));
  EXPECT_TRUE(upper) << upper.error().message;
}

}  // namespace
}  // namespace citeforge::net
