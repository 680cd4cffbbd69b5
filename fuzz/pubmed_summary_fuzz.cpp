// Fuzzes the reader of PubMed document summaries (esummary XML).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answer_fuzz_support.hpp"
#include "sync/sources/pubmed/pubmed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // Only an answer the reader accepts is checked; a body it rejects is an expected outcome, and
  // the input still counts as passing.
  if (auto candidates = citeforge::sync::pubmed::read_summary_answer(body)) {
    citeforge::fuzz::require_usable_candidates(*candidates);
  }
  return 0;
}
