#include "base/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace citeforge {
namespace {

// Results arrive in index order whatever the order the workers finish in,
// and no more than `window` of them are ever produced ahead of the consumer.
TEST(OrderedParallel, DeliversInOrderWithinTheWindow) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{500}}) {
    SCOPED_TRACE(count);
    constexpr std::size_t kWindow = 4;
    std::atomic<std::size_t> produced{0};
    std::size_t consumed = 0;
    std::size_t most_ahead = 0;
    std::vector<std::size_t> seen;
    ordered_parallel<std::size_t>(
        count, kWindow,
        [&](std::size_t i) {
          ++produced;
          return i * i;
        },
        [&](std::size_t i, std::size_t square) {
          EXPECT_EQ(square, i * i);
          seen.push_back(i);
          ++consumed;
          const std::size_t ahead = produced.load() - consumed;
          if (ahead > most_ahead) most_ahead = ahead;
        });
    ASSERT_EQ(seen.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_LE(most_ahead, std::max(kWindow, worker_count()));
  }
}

TEST(ParallelFor, CallsEveryIndexOnce) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> calls(count);
    parallel_for(count, [&](std::size_t i) { ++calls[i]; });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << i;
  }
}

// A loop inside a task of another (a file's checks among many files) runs
// on the task's own thread; outside any loop the cores are used again.
TEST(ParallelFor, NestedLoopsStayOnTheirThread) {
  const std::size_t outside = worker_count();
  std::atomic<std::size_t> nested_workers_above_one{0};
  std::atomic<std::size_t> foreign_threads{0};
  auto check_nested = [&] {
    if (worker_count() != 1) ++nested_workers_above_one;
    const std::thread::id here = std::this_thread::get_id();
    parallel_for(50, [&](std::size_t) {
      if (std::this_thread::get_id() != here) ++foreign_threads;
    });
  };
  parallel_for(8, [&](std::size_t) { check_nested(); });
  ordered_parallel<int>(
      8, 4,
      [&](std::size_t) {
        check_nested();
        return 0;
      },
      [](std::size_t, int) {});
  EXPECT_EQ(nested_workers_above_one.load(), 0U);
  EXPECT_EQ(foreign_threads.load(), 0U);
  EXPECT_EQ(worker_count(), outside);
}

}  // namespace
}  // namespace citeforge
