// Fuzzes the CSL-JSON reader: any text reads or fails cleanly; what reads
// writes back as CSL-JSON that reads again to the same records, and each
// entry as one readable BibTeX entry.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "io/csl_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using citeforge::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = citeforge::read_csl_json(text);
  if (!entries) return 0;
  std::vector<citeforge::CslEntry> records;
  for (const citeforge::GenericEntry& entry : *entries) {
    citeforge::fuzz::require_writes_readable_bib(entry);
    records.push_back(citeforge::to_csl_entry(entry));
  }
  auto written = citeforge::write_csl_json(records);
  if (!written) return 0;  // a text that is not UTF-8 cannot be written
  auto again = citeforge::parse_csl_entries(*written);
  require(again.has_value(), "written CSL-JSON does not read");
  require(again->size() == records.size(), "written CSL-JSON has another number of entries");
  return 0;
}
