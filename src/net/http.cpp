#include "net/http.hpp"

#include <fmt/format.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "net/curl_library.hpp"

namespace citeforge::net {

struct HttpClient::Shared {
  const CurlLibrary* curl = nullptr;
  CURLSH* share = nullptr;
  // One lock per kind of shared data, as libcurl asks for.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  // Handles between transfers, each with the connections it keeps open.
  // libcurl does not support one connection cache used by concurrent
  // threads, so connections are reused through the handles instead.
  std::mutex pool_mutex;
  std::vector<CURL*> idle;

  ~Shared() {
    for (CURL* handle : idle) curl->easy_cleanup(handle);
    if (share != nullptr) curl->share_cleanup(share);
  }
};

namespace {

void lock_shared(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpClient::Shared*>(user)->locks[static_cast<std::size_t>(data)].lock();
}

void unlock_shared(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpClient::Shared*>(user)->locks[static_cast<std::size_t>(data)].unlock();
}

// What one transfer collects through libcurl's callbacks.
struct Transfer {
  std::string body;
  std::vector<HttpHeader> headers;
  bool too_large = false;
  bool headers_only = false;
  bool stopped_at_body = false;  // ended on purpose at the first body byte
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // Bodies of the redirects followed never reach this callback, so the first
  // byte here belongs to the final answer.
  if (transfer->headers_only) {
    transfer->stopped_at_body = true;
    return 0;
  }
  if (transfer->body.size() + bytes > kMaxBodyBytes) {
    transfer->too_large = true;
    return 0;  // stops the transfer with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line = trim_ascii(std::string_view(data, bytes));
  // Each answer of a redirect chain starts with its status line; only the
  // last answer's headers are kept.
  if (line.starts_with("HTTP/")) {
    transfer->headers.clear();
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  transfer->headers.push_back({std::string(trim_ascii(line.substr(0, colon))),
                               std::string(trim_ascii(line.substr(colon + 1)))});
  return bytes;
}

// Whether `url` names an http or https resource (the scheme in any case).
bool is_http_url(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  return equals_ignore_ascii_case(scheme, "http") || equals_ignore_ascii_case(scheme, "https");
}

// More idle handles than this are closed rather than kept.
constexpr std::size_t kMaxIdleHandles = 16;

// The handle and header list of one transfer: the handle comes from the
// pool (or is new) and goes back to it, reset, on every way out.
struct EasyHandle {
  HttpClient::Shared& shared;
  CURL* handle = nullptr;
  curl_slist* headers = nullptr;

  explicit EasyHandle(HttpClient::Shared& s) : shared(s) {
    {
      const std::lock_guard lock(shared.pool_mutex);
      if (!shared.idle.empty()) {
        handle = shared.idle.back();
        shared.idle.pop_back();
      }
    }
    if (handle == nullptr) handle = shared.curl->easy_init();
  }
  ~EasyHandle() {
    if (handle == nullptr) return;
    // A reset keeps the handle's open connections and forgets the options,
    // among them the header list freed next.
    shared.curl->easy_reset(handle);
    if (headers != nullptr) shared.curl->slist_free_all(headers);
    {
      const std::lock_guard lock(shared.pool_mutex);
      if (shared.idle.size() < kMaxIdleHandles) {
        shared.idle.push_back(handle);
        return;
      }
    }
    shared.curl->easy_cleanup(handle);
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
};

}  // namespace

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const HttpHeader& h : headers) {
    if (equals_ignore_ascii_case(h.name, name)) return h.value;
  }
  return std::nullopt;
}

std::string HttpResponse::text() const {
  return decode_body_text(body, header("Content-Type").value_or(""));
}

HttpClient::HttpClient(HttpClientOptions options, std::unique_ptr<Shared> shared)
    : options_(options), shared_(std::move(shared)) {}

HttpClient::~HttpClient() = default;

Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpClientOptions options) {
  Result<const CurlLibrary*> curl = load_curl();
  if (!curl) return std::unexpected(curl.error());
  auto shared = std::make_unique<Shared>();
  shared->curl = *curl;
  shared->share = shared->curl->share_init();
  if (shared->share == nullptr) return fail("could not create the shared network state");
  const CurlLibrary& c = *shared->curl;
  c.share_setopt(shared->share, CURLSHOPT_LOCKFUNC, lock_shared);
  c.share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, unlock_shared);
  c.share_setopt(shared->share, CURLSHOPT_USERDATA, shared.get());
  c.share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  c.share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  return std::shared_ptr<HttpClient>(new HttpClient(options, std::move(shared)));
}

Result<HttpResponse> HttpClient::send(const HttpRequest& request) const {
  // libcurl would guess a scheme for a URL without one; nothing is guessed.
  if (!is_http_url(request.url)) {
    return fail(
        fmt::format("error sending request for url ({}): only http and https URLs can be requested",
                    request.url));
  }
  const CurlLibrary& c = *shared_->curl;
  EasyHandle easy(*shared_);
  if (easy.handle == nullptr) return fail("could not create a network transfer");
  CURL* h = easy.handle;
  Transfer transfer;
  transfer.headers_only = request.headers_only;
  std::array<char, CURL_ERROR_SIZE> detail{};

  for (const HttpHeader& header : request.headers) {
    const std::string line =
        header.value.empty() ? header.name + ":" : header.name + ": " + header.value;
    curl_slist* extended = c.slist_append(easy.headers, line.c_str());
    if (extended == nullptr) return fail("out of memory building a request");
    easy.headers = extended;
  }
  const long timeout_ms = std::max<long>(1, static_cast<long>(request.timeout.count()));

  c.easy_setopt(h, CURLOPT_URL, request.url.c_str());
  c.easy_setopt(h, CURLOPT_SHARE, shared_->share);
  // Signals cannot interrupt a transfer on one thread among many.
  c.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (request.method == HttpMethod::Head) {
    c.easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    c.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  c.easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
  c.easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
  c.easy_setopt(h, CURLOPT_FOLLOWLOCATION, options_.max_redirects > 0 ? 1L : 0L);
  c.easy_setopt(h, CURLOPT_MAXREDIRS, options_.max_redirects);
  // Neither the URL nor a redirect may lead to file:, ftp: or any other scheme.
  c.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  c.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  c.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Refused up front when the announced length is too large; the body
  // callback catches answers that do not announce it. A request that reads
  // no body does not mind its length.
  if (request.method == HttpMethod::Get && !request.headers_only) {
    c.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  }
  c.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  c.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  c.easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  c.easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  c.easy_setopt(h, CURLOPT_ERRORBUFFER, detail.data());

  CURLcode code = c.easy_perform(h);
  if (code == CURLE_WRITE_ERROR && transfer.stopped_at_body) code = CURLE_OK;
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return fail(fmt::format("the answer from {} is larger than {} MB and was refused", request.url,
                            kMaxBodyBytes / (1024 * 1024)));
  }
  if (code != CURLE_OK) {
    const std::string why = detail[0] != '\0' ? std::string(detail.data()) : c.easy_strerror(code);
    return fail(fmt::format("error sending request for url ({}): {}", request.url, why));
  }

  HttpResponse response;
  c.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  const char* effective = nullptr;
  c.easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
  response.final_url = effective != nullptr ? effective : request.url;
  response.headers = std::move(transfer.headers);
  response.body = std::move(transfer.body);
  return response;
}

std::string_view status_reason(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 410:
      return "Gone";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 418:
      return "I'm a teapot";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

std::string status_line(long status) {
  const std::string_view reason = status_reason(status);
  return reason.empty() ? std::to_string(status) : fmt::format("{} {}", status, reason);
}

Error status_error(const HttpResponse& response) {
  const std::string_view side = response.status < 500 ? "client" : "server";
  return make_error(fmt::format("HTTP status {} error ({}) for url ({})", side,
                                status_line(response.status), response.final_url));
}

namespace {

std::string sanitize_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const DecodedChar ch = decode_utf8(bytes, pos);
    append_utf8(out, ch.cp);
    pos += ch.length;
  }
  return out;
}

// The charset parameter of a Content-Type value, unquoted; "" when absent.
std::string_view charset_of(std::string_view content_type) {
  std::size_t pos = content_type.find(';');
  while (pos != std::string_view::npos) {
    const std::size_t next = content_type.find(';', pos + 1);
    const std::string_view param = trim_ascii(content_type.substr(pos + 1, next - pos - 1));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos &&
        equals_ignore_ascii_case(trim_ascii(param.substr(0, eq)), "charset")) {
      std::string_view value = trim_ascii(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
    pos = next;
  }
  return {};
}

// Undecodable input becomes U+FFFD whatever substitute the converter's
// table names (some single-byte tables name U+001A).
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;
  static constexpr UChar kReplacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

// `bytes` in `charset` as UTF-8; nothing when ICU does not know the charset.
std::optional<std::string> convert_with_icu(std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(charset, &status);
  if (U_FAILURE(status) || converter == nullptr) return std::nullopt;
  ucnv_setToUCallBack(converter, substitute_replacement, nullptr, nullptr, nullptr, &status);
  std::u16string utf16(bytes.size() * 2 + 2, u'\0');
  status = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter, utf16.data(), static_cast<int32_t>(utf16.size()),
                                 bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    utf16.assign(static_cast<std::size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    length = ucnv_toUChars(converter, utf16.data(), static_cast<int32_t>(utf16.size()),
                           bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  }
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out(static_cast<std::size_t>(length) * 3, '\0');
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, utf16.data(), length,
                     0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

std::string decode_body_text(std::string_view bytes, std::string_view content_type) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return sanitize_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) {
    return convert_with_icu(bytes.substr(2), "UTF-16LE").value_or(std::string());
  }
  if (bytes.starts_with("\xFE\xFF")) {
    return convert_with_icu(bytes.substr(2), "UTF-16BE").value_or(std::string());
  }
  const std::string charset(charset_of(content_type));
  if (charset.empty() || equals_ignore_ascii_case(charset, "utf-8") ||
      equals_ignore_ascii_case(charset, "utf8")) {
    return sanitize_utf8(bytes);
  }
  std::optional<std::string> converted = convert_with_icu(bytes, charset.c_str());
  return converted ? std::move(*converted) : sanitize_utf8(bytes);
}

}  // namespace citeforge::net
