/*
 * Implements the `cache dir` and `cache clear` subcommands: the first prints the path, and the
 * second removes the store's contents through `clear_store` and reports the count and size,
 * formatted by `format_byte_size`.
 */
#include "net/cache_command.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "net/cache_store.hpp"

namespace citeforge::net {

Result<int> run_cache_dir(const std::optional<std::filesystem::path>& dir, CommandIo io) {
  if (!dir) {
    io.err << "No cache directory!\n";
    return 1;
  }
  io.out << dir->string() << "\n";
  return 0;
}

Result<int> run_cache_clear(const std::optional<std::filesystem::path>& dir, CommandIo io) {
  io.out << "Clearing cache...\n";
  // Flushed so the progress line is shown before a possibly long removal starts.
  io.out.flush();
  ClearedFiles cleared;
  // Without a directory, `cleared` keeps its zero defaults and the report reads "Removed 0 files
  // (0 B)".
  if (dir) {
    Result<ClearedFiles> done = clear_store(*dir);
    if (!done) return std::unexpected(std::move(done.error()));
    cleared = *done;
  }
  io.out << fmt::format("Removed {} files ({})\n", cleared.count, format_byte_size(cleared.bytes));
  return 0;
}

std::string format_byte_size(std::uint64_t bytes) {
  static constexpr std::array<std::string_view, 9> kPrefixes = {"",   "Ki", "Mi", "Gi", "Ti",
                                                                "Pi", "Ei", "Zi", "Yi"};
  std::size_t scalings = 0;
  // Integer division truncates at each step: 1536 becomes 1 after one scaling, giving "1 KiB", and
  // 1048575 gives "1023 KiB".
  while (bytes >= 1024 && scalings < 8) {
    bytes /= 1024;
    ++scalings;
  }
  return fmt::format("{} {}B", bytes, kPrefixes[scalings]);
}

}  // namespace citeforge::net
