// The choices a sync run is made with: how a matched candidate is combined
// with the entry, and how much the run reports.
#pragma once

#include <cstdint>

namespace citeforge {

// How `autosync` combines an entry with the matched candidate: `Merge` keeps
// the entry's fields that the candidate lacks, `Override` takes the candidate
// alone. Written on the command line as "merge" and "override".
enum class SyncMode : std::uint8_t { Merge, Override };

// How much `autosync` reports while it runs; the numbers are the levels.
enum class Verbosity : std::uint8_t { Quiet = 0, Normal = 1, Verbose = 2 };

}  // namespace citeforge
