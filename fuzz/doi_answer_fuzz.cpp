// Fuzzes the reader of the DOI resolver's CSL-JSON answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answer_fuzz_support.hpp"
#include "sync/doi_metadata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // An answer that yields a record for this DOI must give an entry whose BibTeX output parses back
  // as exactly one entry.
  if (auto record = citeforge::sync::doi_record_from_csl_json(body, "10.1000/xyz")) {
    citeforge::fuzz::require_writes_readable_bib(citeforge::sync::record_to_generic_entry(*record));
  }
  return 0;
}
