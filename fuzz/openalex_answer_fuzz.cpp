// Fuzzes both readers of OpenAlex answers: a work looked up by DOI and works
// found by title.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answer_fuzz_support.hpp"
#include "sync/sources/openalex/openalex.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const citeforge::fuzz::SearchedEntry searched;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  using citeforge::sync::MatchKind;
  if (auto candidates = citeforge::sync::openalex::read_doi_answer(body, MatchKind::DoiMatch)) {
    citeforge::fuzz::require_usable_candidates(*candidates);
  }
  if (auto candidates = citeforge::sync::openalex::read_title_answer(searched.entry(), body)) {
    citeforge::fuzz::require_usable_candidates(*candidates);
  }
  return 0;
}
