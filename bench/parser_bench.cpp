// Parsing throughput on a large bibliography made by bench/make_big_bib.sh
// (about 50 MB of real files, keys made unique per copy).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"

namespace citeforge {
namespace {

constexpr const char* kDefaultPath = "/tmp/citeforge-bench/big.bib";

// The file named by CITEFORGE_BENCH_BIB, else the default path; empty when it
// cannot be read.
const std::string& big_bib() {
  static const std::string text = [] {
    const char* path = std::getenv("CITEFORGE_BENCH_BIB");
    auto read = read_bib_file(path != nullptr ? path : kDefaultPath);
    return read ? std::move(*read) : std::string();
  }();
  return text;
}

bool skip_without_file(benchmark::State& state) {
  if (!big_bib().empty()) return false;
  state.SkipWithError("no benchmark file: run bench/make_big_bib.sh first");
  return true;
}

std::size_t raw_bytes(const RawBibliography& raw) {
  return raw.entries.capacity() * sizeof(RawEntry) + raw.strings.capacity() * sizeof(RawStringDef) +
         raw.field_storage.capacity() * sizeof(RawField) +
         raw.piece_storage.capacity() * sizeof(ValuePiece);
}

void BM_ParseRaw(benchmark::State& state) {
  if (skip_without_file(state)) return;
  const std::string& text = big_bib();
  std::size_t memory = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    auto raw = parse_raw(text);
    if (!raw) {
      state.SkipWithError(raw.error().message.c_str());
      return;
    }
    memory = raw_bytes(*raw);
    entries = raw->entries.size();
    benchmark::DoNotOptimize(raw);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["entries"] = static_cast<double>(entries);
  // Memory of the raw bibliography per byte of source text.
  state.counters["memory_ratio"] = static_cast<double>(memory) / static_cast<double>(text.size());
}
BENCHMARK(BM_ParseRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace citeforge
