// The one error type of citeforge and the result type that carries it.
//
// Every fallible operation returns `Result<T>`: either the value or an `Error`
// whose message (and optional chain of causes) ends up on standard error as
// "Error: ..." at the program entry. Exceptions thrown by libraries are caught
// where those libraries are called and turned into an `Error`; none crosses a
// module boundary.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace citeforge {

struct Error {
  enum class Kind { General, Interrupted };
  Kind kind = Kind::General;
  std::string message;
  // Underlying causes, nearest first; printed under "Caused by:".
  std::vector<std::string> causes;
};

template <class T>
using Result = std::expected<T, Error>;

// A general error with `message` and no causes.
[[nodiscard]] Error make_error(std::string message);
// Shorthand for `std::unexpected(make_error(message))`.
[[nodiscard]] std::unexpected<Error> fail(std::string message);
// The user aborted a full-screen dialogue; carries no message.
[[nodiscard]] Error interrupted_error();
// Wraps `inner` under a new outer message; the old message becomes the first cause.
[[nodiscard]] Error with_context(Error inner, std::string outer);
// The operating system's description of `errno_value` (strerror), with no path added.
[[nodiscard]] Error system_error(int errno_value);

// The text printed after "Error: ": the message, then for a chain a blank line,
// "Caused by:" and each cause indented by four spaces (numbered when there are
// several). No trailing newline.
[[nodiscard]] std::string render_error_report(const Error& error);

// Stops the program for a broken internal invariant. No input may reach this.
[[noreturn]] void internal_error(std::string_view message);

}  // namespace citeforge
