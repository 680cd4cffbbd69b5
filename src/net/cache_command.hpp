// The `cache` command: `cache dir` shows where cached answers are kept,
// `cache clear` removes them all and says how many files and bytes it removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/command_io.hpp"
#include "base/error.hpp"

namespace citeforge::net {

// Prints the directory and a line feed on `out`; without one, writes "No
// cache directory!" on `err` and ends with status 1.
[[nodiscard]] Result<int> run_cache_dir(const std::optional<std::filesystem::path>& dir,
                                        CommandIo io);
// Prints "Clearing cache...", clears `dir` and prints "Removed {n} files
// ({size} {prefix}B)". No directory, or a missing one, removes 0 files.
[[nodiscard]] Result<int> run_cache_clear(const std::optional<std::filesystem::path>& dir,
                                          CommandIo io);

// A byte count in binary units, truncated: "1023 B", "1 KiB", "3 MiB".
[[nodiscard]] std::string format_byte_size(std::uint64_t bytes);

}  // namespace citeforge::net
