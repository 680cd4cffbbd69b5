// What the format readers and writers share: choosing a format by file-name
// extension, and the date rule every writer follows.
#pragma once

#include <cstdint>
#include <filesystem>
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

}  // namespace citeforge
