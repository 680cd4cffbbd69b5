// Declarations of the constant tables that data/generate_tables.py writes to
// src/tables/generated/. Only the lookup units include this header; the
// rest of the program goes through venue_tables.hpp and protected_words.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/perfect_hash.hpp"

namespace citeforge::table_data {

// A journal's full name at [offset, offset + full_length) of the journal text,
// directly followed by its abbreviation of `abbreviation_length` bytes.
struct JournalRecord {
  std::uint32_t offset;
  std::uint16_t full_length;
  std::uint16_t abbreviation_length;
};

// The journal pairs in the order of their full names (byte order).
struct JournalData {
  const char* text;
  const JournalRecord* records;
  std::size_t count;
};

extern const JournalData kJournals;
// Venue key -> index into kJournals.records.
extern const PerfectHashTable kJournalKeys;
// The protected words (values unused).
extern const PerfectHashTable kProtectedWords;

}  // namespace citeforge::table_data
