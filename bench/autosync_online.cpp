// `autosync` against a slow service: 200 entries, each one DOI lookup, from a
// fake resolver on 127.0.0.1 that answers every request after 100 ms, with 5
// entries in flight. The ideal is entries x requests x delay / in-flight
// (200 x 1 x 100 ms / 5 = 4 s); the counter `vs_ideal` is the measured time
// over that, and must stay at most 1.2. Each run starts with an empty cache.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "net/fake_service.hpp"
#include "sync/engine.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

// Arguments: entries, entries in flight, the service's delay in ms.
void BM_AutosyncSlowService(benchmark::State& state) {
  const auto entries = static_cast<int>(state.range(0));
  const auto in_flight = static_cast<int>(state.range(1));
  const std::chrono::milliseconds delay{state.range(2)};
  const std::string answer = testing::recorded_answer(
      "doi-csl-json/crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  testing::FakeService resolver([&](const testing::SeenRequest&) {
    testing::FakeReply reply;
    reply.body = answer;
    reply.delay = delay;
    return reply;
  });
  const testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "refs.bib";
  std::string bib;
  for (int i = 0; i < entries; ++i) {
    bib += fmt::format("@article{{k{0}, title = {{Entry {0}}}, doi = {{10.1126/bench.{0}}}}}\n\n", i);
  }
  write_text(file, bib);
  ConfigLayers base;
  base.layers.push_back(
      {"bench", std::nullopt,
       fmt::format("[sync]\nsources = [\"Doi\"]\nnum-concurrent-requests = {}\n", in_flight)});
  int run = 0;
  for (auto _ : state) {
    net::OnlineSettings online;
    online.services.doi_resolver = resolver.base_url();
    online.cache_dir = dir.path() / fmt::format("cache{}", run++);
    std::istringstream in;
    std::ostringstream out, err;
    const Result<int> status = sync::run_autosync_command(
        {.input_file = file, .to_stdout = false, .check = true,
         .verbosity = Verbosity::Quiet, .mode = SyncMode::Override},
        base, CommandIo{in, out, err}, online);
    if (!status || out.str().find(fmt::format("would update {} entries", entries)) ==
                       std::string::npos) {
      state.SkipWithError("autosync did not update every entry");
      return;
    }
  }
  const double ideal_s = entries * 1.0 * static_cast<double>(delay.count()) / 1000.0 / in_flight;
  state.counters["ideal_s"] = ideal_s;
  state.counters["vs_ideal"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * ideal_s, benchmark::Counter::kIsRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutosyncSlowService)
    ->Args({200, 5, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace citeforge
