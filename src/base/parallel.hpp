// Work split over the machine's cores whose results are still used one after
// another, in order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace citeforge {

namespace parallel_detail {
// Set on the threads of a parallel loop while they run its tasks.
inline thread_local bool in_worker = false;

// Marks the current thread as a worker for its lifetime.
class WorkerScope {
 public:
  WorkerScope() : previous_(in_worker) { in_worker = true; }
  ~WorkerScope() { in_worker = previous_; }
  WorkerScope(const WorkerScope&) = delete;
  WorkerScope& operator=(const WorkerScope&) = delete;

 private:
  bool previous_;
};
}  // namespace parallel_detail

// The number of threads worth starting for CPU-bound work. Inside a task of a
// parallel loop the cores are already busy, so a loop nested in it (a file
// of many checked at once) runs on its own thread.
[[nodiscard]] inline std::size_t worker_count() {
  if (parallel_detail::in_worker) return 1;
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 1, 16);
}

// Calls `task(i)` for every i in [0, count) on at most `threads` threads (the
// calling thread takes part), each taking the next index as it finishes one,
// and returns when all calls have returned. `task` must be safe to call from
// several threads at once.
template <class Task>
void parallel_for_on(std::size_t threads, std::size_t count, Task&& task) {
  const std::size_t workers = std::min(threads, count);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    const parallel_detail::WorkerScope worker;
    for (std::size_t i = next++; i < count; i = next++) task(i);
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(workers > 0 ? workers - 1 : 0);
  for (std::size_t t = 1; t < workers; ++t) helpers.emplace_back(work);
  work();
}

// `parallel_for_on` with one thread per core.
template <class Task>
void parallel_for(std::size_t count, Task&& task) {
  parallel_for_on(worker_count(), count, std::forward<Task>(task));
}

// Calls `produce(i)` for every i in [0, count) on worker threads and hands
// each result to `consume(i, result)` on the calling thread, in index order.
// At most `window` results are produced ahead of the one being consumed, so
// memory stays bounded however large `count` is. `produce` must be safe to
// call from several threads at once; `consume` runs on the caller alone.
// With one core, or a single item, everything runs on the calling thread.
template <class Result, class Produce, class Consume>
void ordered_parallel(std::size_t count, std::size_t window, Produce&& produce, Consume&& consume) {
  const std::size_t workers = std::min(worker_count(), count);
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) consume(i, produce(i));
    return;
  }
  window = std::max(window, workers);

  std::mutex mutex;
  std::condition_variable produced;  // a slot was filled
  std::condition_variable consumed;  // a slot was freed
  std::vector<std::optional<Result>> slots(window);
  std::size_t next_to_take = 0;
  std::size_t next_to_consume = 0;

  auto work = [&] {
    const parallel_detail::WorkerScope worker;
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex);
        consumed.wait(
            lock, [&] { return next_to_take >= count || next_to_take < next_to_consume + window; });
        if (next_to_take >= count) return;
        index = next_to_take++;
      }
      Result result = produce(index);
      {
        std::lock_guard lock(mutex);
        slots[index % window] = std::move(result);
      }
      produced.notify_one();
    }
  };

  std::vector<std::jthread> threads;
  threads.reserve(workers);
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);

  for (std::size_t i = 0; i < count; ++i) {
    Result result;
    {
      std::unique_lock lock(mutex);
      std::optional<Result>& slot = slots[i % window];
      produced.wait(lock, [&] { return slot.has_value(); });
      result = std::move(*slot);
      slot.reset();
      ++next_to_consume;
    }
    consumed.notify_all();
    consume(i, std::move(result));
  }
}

}  // namespace citeforge
