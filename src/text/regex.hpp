// Regular expressions with ASCII character classes.
//
// Every pattern of citeforge is compiled through this unit so that all of them
// agree on what a class means: `\d` is 0-9, `\s` is space, tab, line feed,
// vertical tab, form feed or carriage return, `\b` is an ASCII word boundary,
// and case-insensitive matching folds only the ASCII letters. RE2 already
// treats `\d`, `\w` and `\b` as ASCII; this layer adds vertical tab to `\s`
// and `\S`, and rewrites `(?i)` so that KELVIN SIGN no longer matches `k`.
#pragma once

#include <re2/re2.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace citeforge {

// The RE2 syntax of `pattern` with `\s`/`\S` widened to include vertical tab and
// every case-insensitive group rewritten into explicit ASCII letter classes.
// Exposed for tests.
[[nodiscard]] std::string ascii_regex_syntax(std::string_view pattern);

// Compiles `pattern` (see `ascii_regex_syntax`). A pattern that does not
// compile is a programming error and stops the program.
[[nodiscard]] std::unique_ptr<RE2> compile_ascii_regex(std::string_view pattern);

// A pattern compiled on first use and then shared read-only by all threads.
// Constant-initialised, so a `static const Regex` costs nothing at start-up.
class Regex {
 public:
  constexpr explicit Regex(const char* pattern) : pattern_(pattern) {}
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  [[nodiscard]] const RE2& get() const;
  const RE2& operator*() const { return get(); }
  const RE2* operator->() const { return &get(); }

 private:
  const char* pattern_;
  mutable std::once_flag once_;
  mutable std::unique_ptr<RE2> compiled_;
};

// Replaces every match of `re` in `text` with `rewrite` (`\1` style group
// references), returning the new text.
[[nodiscard]] std::string regex_replace_all(std::string_view text, const RE2& re,
                                            std::string_view rewrite);

}  // namespace citeforge
