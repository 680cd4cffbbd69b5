#include "base/page_memory.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/parallel.hpp"

namespace citeforge {
namespace {

constexpr std::size_t kLargeBuffer = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The whole pages inside [data, data + bytes).
std::span<std::byte> whole_pages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kPage - 1);
  if (last <= first) return {};
  return {reinterpret_cast<std::byte*>(first), last - first};
}

}  // namespace

void advise_huge_pages(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes < kLargeBuffer) return;
  const std::span<std::byte> pages = whole_pages(data, bytes);
  if (!pages.empty()) ::madvise(pages.data(), pages.size(), MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

namespace {

#if defined(MADV_POPULATE_WRITE)
// Maps the whole pages of [data, data + bytes); false when the kernel does
// not take the advice (an old kernel says EINVAL), after which the writes
// map the pages as usual.
bool map_pages(const std::byte* data, std::size_t bytes) {
  const std::span<std::byte> pages = whole_pages(data, bytes);
  return pages.empty() || ::madvise(pages.data(), pages.size(), MADV_POPULATE_WRITE) == 0;
}
#endif

}  // namespace

void PageMapper::start(std::vector<std::span<const std::byte>> buffers) {
#if defined(MADV_POPULATE_WRITE)
  std::erase_if(buffers, [](std::span<const std::byte> b) { return b.size() < kLargeBuffer; });
  if (buffers.empty() || worker_count() < 2 || thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this, buffers = std::move(buffers)] {
    constexpr std::size_t kSlices = 16;
    for (std::size_t slice = 0; slice < kSlices; ++slice) {
      for (const std::span<const std::byte> buffer : buffers) {
        if (stopping_.load(std::memory_order_relaxed)) return;
        const std::size_t step = std::max(kHugePage, buffer.size() / kSlices);
        const std::size_t offset = slice * step;
        if (offset >= buffer.size()) continue;
        const std::size_t length =
            slice + 1 == kSlices ? buffer.size() - offset : std::min(step, buffer.size() - offset);
        if (!map_pages(buffer.data() + offset, length)) return;
      }
    }
  });
#else
  (void)buffers;
#endif
}

void PageMapper::start_ahead_of(std::span<const std::byte> buffer,
                                const std::atomic<std::size_t>& written) {
#if defined(MADV_POPULATE_WRITE)
  if (buffer.size() < kLargeBuffer || worker_count() < 2 || thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this, buffer, &written] {
    // Little more than the writer needs next: whatever is mapped beyond what
    // gets written is memory zeroed for nothing.
    constexpr std::size_t kLead = kHugePage;
    std::size_t mapped = 0;
    while (mapped < buffer.size() && !stopping_.load(std::memory_order_relaxed)) {
      const std::size_t wanted =
          std::min(buffer.size(), written.load(std::memory_order_relaxed) + kLead);
      if (wanted <= mapped) {
        // The writer is behind: a short wait costs less than waking it.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      const std::size_t end = std::min(wanted, mapped + kHugePage);
      if (!map_pages(buffer.data() + mapped, end - mapped)) return;
      mapped = end;
    }
  });
#else
  (void)buffer;
  (void)written;
#endif
}

void PageMapper::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace citeforge
