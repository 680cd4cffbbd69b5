// Fuzzes the reader of PubMed search answers (JSON).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utils.hpp"
#include "fuzz_support.hpp"
#include "sync/sources/pubmed/pubmed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto id = citeforge::sync::pubmed::read_search_answer(body);
  // The outer test is for an answer that read, and the inner one for an identifier being found;
  // only a found identifier is checked for valid UTF-8.
  if (id && *id) {
    citeforge::fuzz::require(citeforge::is_valid_utf8(**id), "PubMed identifier is not UTF-8");
  }
  return 0;
}
