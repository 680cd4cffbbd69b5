// Fuzzes the reader of DBLP search answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answer_fuzz_support.hpp"
#include "sync/sources/dblp/dblp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the fixed entry is parsed once per process rather than per input; its constructor
  // aborts if that text does not parse.
  static const citeforge::fuzz::SearchedEntry searched;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // Only answers that read are checked, and every candidate must write as one BibTeX entry that
  // parses.
  if (auto candidates = citeforge::sync::dblp::read_search_answer(searched.entry(), body, 0.0)) {
    citeforge::fuzz::require_usable_candidates(*candidates);
  }
  return 0;
}
