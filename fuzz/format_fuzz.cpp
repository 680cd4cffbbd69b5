// Fuzzes the formatter: on every input that parses, the formatted text must
// parse again, keep the number of entries, end with a newline, and be a fixed
// point (formatting it once more changes nothing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/utils.hpp"
#include "config/config.hpp"
#include "format/format.hpp"
#include "io/bib_parser.hpp"
#include "fuzz_support.hpp"
#include "text/edit.hpp"

namespace {

std::string format_once(std::string_view text, const citeforge::RawBibliography& raw,
                        const citeforge::FormatConfig& config) {
  std::string out;
  citeforge::StringSink sink(out);
  if (!citeforge::format_text(text, raw, config, sink))
    citeforge::internal_error("string sink failed");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks a layout so that every option is exercised.
  const auto input = citeforge::fuzz::read_optioned_bib(data, size);
  if (!input) return 0;
  const std::uint8_t options = input->options;
  const std::string_view text = input->text;
  const citeforge::RawBibliography* raw = &input->raw;

  citeforge::FormatConfig config;
  config.keyword_case = (options & 1) ? citeforge::LetterCase::Upper : citeforge::LetterCase::Lower;
  config.align_values = (options & 2) != 0;
  config.field_order = static_cast<citeforge::FieldOrder>((options >> 2) % 3);
  config.indentation = (options & 16) ? "\t" : "  ";

  const std::string once = format_once(text, *raw, config);
  if (once.empty() || once.back() != '\n') citeforge::internal_error("output lacks final newline");
  auto reparsed = citeforge::parse_raw(once);
  if (!reparsed)
    citeforge::internal_error("formatted text does not parse: " + reparsed.error().message);
  if (reparsed->entries.size() != raw->entries.size())
    citeforge::internal_error("entry count changed");
  if (format_once(once, *reparsed, config) != once)
    citeforge::internal_error("format is not idempotent");
  return 0;
}
