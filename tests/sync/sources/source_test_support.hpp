// What the source tests share: an entry parsed from .bib text, and the
// recorded answers of the real services (read in place).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io/bib_parser.hpp"
#include "test_support.hpp"

namespace citeforge::sync::testing {

// The first entry of `bib`, as the sync engine sees it: parsed and resolved.
// Views point into the object, which therefore stays where it was built.
class BibEntry {
 public:
  explicit BibEntry(std::string bib) : text_(std::move(bib)) {
    auto raw = parse_raw(text_);
    EXPECT_TRUE(raw.has_value()) << text_;
    if (raw) raw_ = std::move(*raw);
    auto resolved = resolve(text_, raw_);
    EXPECT_TRUE(resolved.has_value() && !resolved->entries.empty()) << text_;
    if (resolved) resolved_ = std::move(*resolved);
  }
  BibEntry(const BibEntry&) = delete;
  BibEntry& operator=(const BibEntry&) = delete;
  [[nodiscard]] const ResolvedEntry& entry() const { return resolved_.entries.at(0); }

 private:
  std::string text_;
  RawBibliography raw_;
  ResolvedBibliography resolved_;
};

// The recorded answers shared by the team (their origin is in the README
// beside them); tests that need them skip when the folder is not there.
inline const std::filesystem::path kRecordedAnswers =
    std::filesystem::path(CITEFORGE_SOURCE_DIR "/../shared/fixtures");

// The body recorded in `service`/`file`, or nothing when the recordings are
// absent.
inline std::optional<std::string> recorded_answer(std::string_view service, std::string_view file) {
  const std::filesystem::path path = kRecordedAnswers / service / file;
  if (!std::filesystem::exists(path)) return std::nullopt;
  return citeforge::read_text(path);
}

}  // namespace citeforge::sync::testing

// Reads a recorded answer into `var`, or skips the test when it is absent.
#define CF_RECORDED_ANSWER(var, service, file)                                          \
  const std::optional<std::string> var##_opt = recorded_answer(service, file);          \
  if (!var##_opt) GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers; \
  const std::string& var = *var##_opt
