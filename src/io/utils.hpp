// What the format readers and writers share: choosing a format by file-name
// extension, and the date rule every writer follows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.hpp"
#include "base/utils.hpp"
#include "model/generic_entry.hpp"

namespace citeforge {

enum class FileFormat : std::uint8_t { Bib, CslJson, Ris };

// The format named by the extension of `path`, compared exactly: "bib",
// "json" or "ris" ("BIB" is not recognised). A path without an extension (or
// one that is not UTF-8) fails with "File has no extension to determine
// format."; any other extension with "Unsupported file extension: {ext}".
[[nodiscard]] Result<FileFormat> format_of_path(const std::filesystem::path& path);

// Whether the entry has a date field whose parsed date has a year. Such a
// date is the entry's one date in every writer: year and month fields are
// then not written, so that no output carries two years that may disagree.
[[nodiscard]] bool date_field_has_year(const GenericEntry& entry);

// A BibLaTeX date range, "start/end" ("1984/1986", "2019-01/2021-12"), each
// side split by `parse_partial_date`; an open end ("1984/") has no end.
struct DateRange {
  PartialDate start;
  std::optional<PartialDate> end;
};
// The range written in `text` (trimmed), or nothing when it holds no "/".
[[nodiscard]] std::optional<DateRange> parse_date_range(std::string_view text);
// The range of the entry's first date field, when that field holds one.
[[nodiscard]] std::optional<DateRange> entry_date_range(const GenericEntry& entry);

}  // namespace citeforge
