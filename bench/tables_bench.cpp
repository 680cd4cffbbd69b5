// Cost of the built-in venue and word tables: what the first lookup of each
// table costs in a fresh process (the only time any of them is initialised),
// and what a lookup costs afterwards.
//
// A first use can only be measured once per process, so the fresh-process cases
// start this program again per iteration (Linux: /proc/self/exe) with
// CITEFORGE_TABLES_PROBE naming the table; the child times its first lookup while
// static objects are initialised, before the benchmark library starts, prints
// the microseconds and exits.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tables/protected_words.hpp"
#include "tables/venue_key.hpp"
#include "tables/venue_tables.hpp"

extern char** environ;

namespace citeforge::check {
namespace {

constexpr const char* kProbeVariable = "CITEFORGE_TABLES_PROBE";

// The first use of the table named `table`; false for an unknown name.
bool first_use(std::string_view table) {
  if (table == "journals") {
    benchmark::DoNotOptimize(lookup_journal("Journal of the American Chemical Society"));
  } else if (table == "protected-words") {
    benchmark::DoNotOptimize(is_protected_word("Riemann"));
  } else if (table == "publishers") {  // builds the publisher index
    benchmark::DoNotOptimize(lookup_publisher("Springer-Verlag"));
  } else if (table == "places") {  // builds the place index
    benchmark::DoNotOptimize(lookup_location("Berlin"));
  } else if (table == "all") {
    benchmark::DoNotOptimize(lookup_journal("Phys. Rev. B"));
    benchmark::DoNotOptimize(is_protected_word("Gauss"));
    benchmark::DoNotOptimize(lookup_publisher("North-Holland"));
    benchmark::DoNotOptimize(lookup_location("München"));
  } else {
    return false;
  }
  return true;
}

// In a probe child: time the first use, print it and leave before main.
[[maybe_unused]] const bool kProbeRan = [] {
  const char* table = std::getenv(kProbeVariable);
  if (table == nullptr) return false;
  const auto start = std::chrono::steady_clock::now();
  const bool known = first_use(table);
  const std::chrono::duration<double, std::micro> elapsed =
      std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", elapsed.count());
  std::fflush(stdout);
  std::_Exit(known ? 0 : 2);
}();

// Starts a probe child for `table`; its reported microseconds, or a negative
// number when it failed.
double run_probe(const char* table) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::vector<std::string> env_strings{std::string(kProbeVariable) + "=" + table};
  std::vector<char*> env{env_strings[0].data()};
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char path[] = "/proc/self/exe";
  char* argv[] = {path, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[64];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::strtod(out.c_str(), nullptr);
}

void BM_FirstUseInFreshProcess(benchmark::State& state, const char* table) {
  for (auto _ : state) {
    const double microseconds = run_probe(table);
    if (microseconds < 0) {
      state.SkipWithError("probe failed");
      return;
    }
    state.SetIterationTime(microseconds / 1e6);
  }
}
BENCHMARK_CAPTURE(BM_FirstUseInFreshProcess, journals, "journals")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstUseInFreshProcess, protected_words, "protected-words")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstUseInFreshProcess, publishers, "publishers")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstUseInFreshProcess, places, "places")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
// Every table's first use together, as a check of a large file meets them.
BENCHMARK_CAPTURE(BM_FirstUseInFreshProcess, all, "all")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

void BM_VenueKeyAscii(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(venue_key("Journal of the American Chemical Society"));
  }
}
BENCHMARK(BM_VenueKeyAscii);

void BM_VenueKeyNonAscii(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(venue_key("Österreichische Wasser- und Abfallwirtschaft"));
  }
}
BENCHMARK(BM_VenueKeyNonAscii);

void BM_LookupJournalHit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lookup_journal("J. Am. Chem. Soc."));
}
BENCHMARK(BM_LookupJournalHit);

void BM_LookupJournalMiss(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lookup_journal("Journal of Imaginary Results"));
}
BENCHMARK(BM_LookupJournalMiss);

// Every full name of the table in turn: lookups that miss the cache.
void BM_LookupJournalAllFullNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < journal_count(); ++i) names.emplace_back(journal_at(i).full);
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(lookup_journal(name));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_LookupJournalAllFullNames)->Unit(benchmark::kMillisecond);

void BM_IsProtectedWord(benchmark::State& state) {
  constexpr std::string_view kWords[] = {"Riemann", "the", "Schrödinger", "Analysis"};
  for (auto _ : state) {
    for (std::string_view word : kWords) benchmark::DoNotOptimize(is_protected_word(word));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(kWords)));
}
BENCHMARK(BM_IsProtectedWord);

void BM_LookupPublisher(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lookup_publisher("Springer-Verlag"));
}
BENCHMARK(BM_LookupPublisher);

void BM_LookupLocation(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lookup_location("Berlin"));
}
BENCHMARK(BM_LookupLocation);

}  // namespace
}  // namespace citeforge::check
