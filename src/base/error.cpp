/*
 * Builds the program's Error values and the text printed for them after "Error:". with_context
 * nests an error under a new message by pushing the old message onto the cause chain, and
 * render_error_report lists that chain. internal_error sidesteps Result and aborts the process.
 */
#include "base/error.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace citeforge {

Error make_error(std::string message) {
  return Error{Error::Kind::General, std::move(message), {}};
}

std::unexpected<Error> fail(std::string message) {
  return std::unexpected(make_error(std::move(message)));
}

Error interrupted_error() { return Error{Error::Kind::Interrupted, {}, {}}; }

Error with_context(Error inner, std::string outer) {
  Error wrapped{Error::Kind::General, std::move(outer), {}};
  // The inner message becomes the first cause and the inner causes follow it, so the chain stays
  // nearest first; the reserve makes room for that extra entry.
  wrapped.causes.reserve(inner.causes.size() + 1);
  wrapped.causes.push_back(std::move(inner.message));
  for (auto& cause : inner.causes) wrapped.causes.push_back(std::move(cause));
  return wrapped;
}

Error system_error(int errno_value) { return make_error(std::strerror(errno_value)); }

std::string render_error_report(const Error& error) {
  std::string report = error.message;
  if (error.causes.empty()) return report;
  report += "\n\nCaused by:";
  // A single cause is printed plainly; two or more are printed as "0: ...", "1: ...".
  const bool numbered = error.causes.size() > 1;
  for (std::size_t i = 0; i < error.causes.size(); ++i) {
    report += numbered ? fmt::format("\n    {}: {}", i, error.causes[i])
                       : fmt::format("\n    {}", error.causes[i]);
  }
  return report;
}

void internal_error(std::string_view message) {
  std::fprintf(stderr, "internal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::abort();
}

}  // namespace citeforge
