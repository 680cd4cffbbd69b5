// Helpers the reader and writer tests share.
#pragma once

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/command_io.hpp"
#include "config/config.hpp"
#include "io/convert.hpp"
#include "model/generic_entry.hpp"
#include "test_support.hpp"

namespace citeforge::testing {

// An entry of `type` with exactly `fields`, in that order, and no names.
inline GenericEntry entry_of(std::optional<EntryType> type,
                             std::vector<std::pair<FieldKey, std::string>> fields,
                             std::optional<std::string> key = "k") {
  GenericEntry entry;
  entry.entry_type = type;
  entry.fields = std::move(fields);
  entry.key = std::move(key);
  return entry;
}

// A layout that writes fields in the entry's order and does not align them,
// so that expected texts stay short.
inline FormatConfig unchanged_order() {
  FormatConfig config;
  config.field_order = FieldOrder::Unchanged;
  config.align_values = false;
  return config;
}

// Runs `convert input output` in `dir` (as the working directory, so that
// only a citeforge.toml placed there counts).
inline Result<int> convert_in(const std::filesystem::path& dir, const std::string& input,
                              const std::string& output) {
  CurrentDir cwd(dir);
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  return run_convert_command(input, output, base_layers(), CommandIo{in, out, err});
}

}  // namespace citeforge::testing
