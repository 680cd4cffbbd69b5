// The on-disk store of cached answers: a directory of values, each in a file
// named by its key (a 64-digit hexadecimal digest). Files are spread over
// 256 subdirectories by the key's first two digits, so that a directory
// never holds more than a few hundred entries of a store of 100,000 and a
// lookup costs one open of a known path whatever the store's size.
//
// Every value is written to a fresh temporary file in its final directory
// and renamed over the old one: concurrent writers of one key leave one whole
// value, and a reader sees either the old or the new value, never a part.
// There is no lock and no index.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace citeforge::net {

class CacheStore {
 public:
  explicit CacheStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

  // The value stored under `key`; nothing when absent or unreadable.
  [[nodiscard]] std::optional<std::string> read(std::string_view key) const;
  // Stores `value` under `key`, creating directories as needed and replacing
  // an earlier value atomically. On failure nothing changes.
  [[nodiscard]] Result<void> write(std::string_view key, std::string_view value) const;
  // Removes the value of `key`; an absent one is not an error.
  void forget(std::string_view key) const;

  // The file that holds (or would hold) `key`'s value.
  [[nodiscard]] std::filesystem::path path_of(std::string_view key) const;

 private:
  std::filesystem::path dir_;
};

// What `clear_store` removed.
struct ClearedFiles {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

// Counts the regular files under `dir` (recursively) and their sizes, then
// removes everything inside it. A missing directory gives zero counts. A
// failure to walk the directory is returned as the system's error; a failure
// to remove it as "Failed to read directory contents while clearing cache,
// at {dir}".
[[nodiscard]] Result<ClearedFiles> clear_store(const std::filesystem::path& dir);

}  // namespace citeforge::net
