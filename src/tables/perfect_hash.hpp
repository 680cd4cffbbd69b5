// Constant-time lookup in the generated constant tables (journals, protected
// words). Each table is a perfect hash built by data/generate_tables.py: every
// key of the table has a slot of its own, found with two hash computations and
// one comparison, so nothing is built when the program runs.
//
// The hash functions here and the ones in the generator must agree bit for bit;
// the tests look every generated key up again to prove it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace citeforge {

// One slot of a table: the key as [key_offset, key_offset + key_length) of the
// table's key text, and its value. An unused slot has key_length 0.
struct KeySlot {
  std::uint32_t key_offset;
  std::uint16_t key_length;
  std::uint16_t value;
};

// A table of non-empty keys. Keys are spread over `bucket_count` buckets; the
// seed of a bucket places each of its keys in a distinct slot.
struct PerfectHashTable {
  const std::uint16_t* seeds;
  std::size_t bucket_count;
  const KeySlot* slots;
  std::size_t slot_count;
  const char* key_text;
};

namespace perfect_hash {

// 64-bit FNV-1a over the bytes of `key`.
[[nodiscard]] constexpr std::uint64_t fnv1a(std::string_view key) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ULL;
  }
  return h;
}

// The splitmix64 finaliser: spreads every input bit over the whole word.
[[nodiscard]] constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

// Maps the upper 32 bits of `x` onto [0, n) without a division.
[[nodiscard]] constexpr std::size_t reduce(std::uint64_t x, std::size_t n) {
  return static_cast<std::size_t>(((x >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

[[nodiscard]] constexpr std::size_t bucket_of(std::uint64_t hash, std::size_t bucket_count) {
  return reduce(mix(hash), bucket_count);
}

[[nodiscard]] constexpr std::size_t slot_of(std::uint64_t hash, std::uint16_t seed,
                                            std::size_t slot_count) {
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
  return reduce(mix(hash + (static_cast<std::uint64_t>(seed) + 1) * kGolden), slot_count);
}

}  // namespace perfect_hash

// The value stored under `key`, or nothing when `table` does not hold it (an
// empty key is never held).
[[nodiscard]] inline std::optional<std::uint16_t> find_key(const PerfectHashTable& table,
                                                           std::string_view key) {
  if (key.empty()) return std::nullopt;
  const std::uint64_t hash = perfect_hash::fnv1a(key);
  const std::uint16_t seed = table.seeds[perfect_hash::bucket_of(hash, table.bucket_count)];
  const KeySlot& slot = table.slots[perfect_hash::slot_of(hash, seed, table.slot_count)];
  if (std::string_view(table.key_text + slot.key_offset, slot.key_length) != key) {
    return std::nullopt;
  }
  return slot.value;
}

}  // namespace citeforge
