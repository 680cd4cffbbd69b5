/*
 * Picks a file format from a path's extension and answers two date questions the writers share:
 * whether the entry's date field carries a year, and how a "start/end" range splits. Both date
 * helpers look only at DatePublished fields, in the entry's field order.
 */
#include "io/utils.hpp"

#include <string>

namespace citeforge {

Result<FileFormat> format_of_path(const std::filesystem::path& path) {
  // A name such as ".bib" has no extension; "refs." has an empty one.
  const std::string extension = path.extension().string();
  if (extension.empty() || !is_valid_utf8(extension)) {
    return fail("File has no extension to determine format.");
  }
  // extension() keeps its leading dot, which is dropped here before the exact, case-sensitive
  // comparison.
  const std::string_view ext = std::string_view(extension).substr(1);
  if (ext == "bib") return FileFormat::Bib;
  if (ext == "json") return FileFormat::CslJson;
  if (ext == "ris") return FileFormat::Ris;
  return fail("Unsupported file extension: " + std::string(ext));
}

bool date_field_has_year(const GenericEntry& entry) {
  // Both are needed: a parsed date without a year, or a parsed year with no DatePublished field
  // among the fields, gives false.
  if (!entry.date || !entry.date->year) return false;
  for (const auto& [key, value] : entry.fields) {
    if (key.kind == FieldKind::DatePublished) return true;
  }
  return false;
}

std::optional<DateRange> parse_date_range(std::string_view text) {
  text = trim_unicode(text);
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  DateRange range{parse_partial_date(text.substr(0, slash)), std::nullopt};
  const std::string_view end = trim_unicode(text.substr(slash + 1));
  if (!end.empty()) range.end = parse_partial_date(end);
  return range;
}

std::optional<DateRange> entry_date_range(const GenericEntry& entry) {
  for (const auto& [key, value] : entry.fields) {
    if (key.kind == FieldKind::DatePublished) return parse_date_range(value);
  }
  return std::nullopt;
}

}  // namespace citeforge
