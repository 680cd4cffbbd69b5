// Fuzzes the RIS reader: any text reads without failing; every record read
// writes back as one RIS record and as one readable BibTeX entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utils.hpp"
#include "fuzz_support.hpp"
#include "io/ris.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using citeforge::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!citeforge::is_valid_utf8(text)) return 0;
  for (const citeforge::GenericEntry& entry : citeforge::parse_ris(text)) {
    const std::string record = citeforge::write_ris_entry(entry);
    require(citeforge::is_valid_utf8(record), "written RIS record is not UTF-8");
    require(citeforge::parse_ris(record).size() == 1, "written RIS record does not read as one");
    citeforge::fuzz::require_writes_readable_bib(entry);
  }
  return 0;
}
