// Help from the kernel with large buffers. The first write to fresh memory
// costs a page fault and the zeroing of the page; for the tens of megabytes a
// big bibliography needs, that costs more than reading or parsing it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <span>
#include <thread>
#include <vector>

namespace citeforge {

// Asks for huge pages behind [data, data + bytes) when the range is large
// (4 MiB or more): one fault and one zeroing per 2 MiB instead of per 4 KiB.
// Only advice.
void advise_huge_pages(const void* data, std::size_t bytes);

// `v.reserve(count)`, asking for huge pages behind a large reservation. Fresh
// memory is mapped a page at a time on first write, and in a virtual machine
// a fault can cost more than zeroing the page: one fault per 2 MiB makes a
// large buffer several times cheaper to fill.
template <class T>
void reserve_huge_pages(std::vector<T>& v, std::size_t count) {
  if (count <= v.capacity()) return;
  // The advice must come before the elements are moved in: it only changes
  // how pages not yet written are mapped.
  std::vector<T> bigger;
  bigger.reserve(count);
  advise_huge_pages(bigger.data(), bigger.capacity() * sizeof(T));
  bigger.insert(bigger.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v = std::move(bigger);
}

// Makes room in `v` for `extra` more elements, at least doubling a full
// buffer as `push_back` would, with huge pages behind a large one.
template <class T>
void grow_huge_pages(std::vector<T>& v, std::size_t extra) {
  if (v.size() + extra <= v.capacity()) return;
  reserve_huge_pages(v, std::max(v.size() + extra, v.capacity() * 2));
}

// Maps the pages of large buffers on a thread of its own while the caller
// fills them from the front, so that the zeroing runs on another core. It
// maps all buffers a slice at a time, to keep ahead of writes that advance
// through them together. Mapping does not change what the memory holds.
// Call `stop` before a buffer is freed or moved; the destructor stops too.
class PageMapper {
 public:
  PageMapper() = default;
  ~PageMapper() { stop(); }
  PageMapper(const PageMapper&) = delete;
  PageMapper& operator=(const PageMapper&) = delete;

  // Starts mapping the large ones among `buffers` (nothing on one core).
  void start(std::vector<std::span<const std::byte>> buffers);
  // Starts mapping `buffer`, if large, only a huge page ahead of `written`,
  // the bytes its writer has filled so far: for a buffer reserved for more
  // than is likely to be written. `written` must outlive the
  // mapping.
  void start_ahead_of(std::span<const std::byte> buffer, const std::atomic<std::size_t>& written);
  // Ends the mapping early and waits for the thread.
  void stop();

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace citeforge
