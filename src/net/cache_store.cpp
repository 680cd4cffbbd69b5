/*
 * Keeps cached values as files under a directory, one file per key, inside a subdirectory named by
 * the key's first two characters; `read`, `write` and `forget` all find the file through
 * `path_of`. A write goes to a temporary file beside its target, which is closed and then renamed
 * into place, so a reader sees only whole files. `clear_store` works on a directory alone: it
 * first counts the regular files and their bytes, then removes each top-level entry.
 */
#include "net/cache_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace citeforge::net {
namespace fs = std::filesystem;

namespace {

// Closes a descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Loops because `write` may store only part of the data; on EINTR it retries, and on any other
// failure it returns false with errno left set for the caller.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

fs::path CacheStore::path_of(std::string_view key) const {
  // Keys shorter than two characters share the "__" subdirectory; for example, "ab12" maps to
  // dir/ab/ab12.
  const std::string_view fan = key.size() >= 2 ? key.substr(0, 2) : std::string_view("__");
  return dir_ / fan / key;
}

std::optional<std::string> CacheStore::read(std::string_view key) const {
  const fs::path path = path_of(key);
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  struct stat info {};
  // The size comes from fstat on the open descriptor; a directory or any other non-regular file at
  // the path counts as absent.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string value(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < value.size()) {
    const ssize_t n = ::read(file.fd, value.data() + done, value.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A read error, or a read of zero bytes before the expected size is reached, makes the whole
    // value absent rather than partial.
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return value;
}

Result<void> CacheStore::write(std::string_view key, std::string_view value) const {
  const fs::path path = path_of(key);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected(system_error(ec.value()));
  // The temporary file lives beside its target, so the rename never crosses
  // a file system; its name cannot be taken for a key.
  std::string temp = path.string() + ".tmp-XXXXXX";
  Fd file{::mkostemp(temp.data(), O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(system_error(errno));
  const bool written = write_all(file.fd, value);
  // errno is saved before close can overwrite it, so a failed write reports its own error.
  const int write_errno = errno;
  const bool closed = ::close(file.fd) == 0;
  // Set to -1 so that the Fd destructor does not close the descriptor a second time.
  file.fd = -1;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    return std::unexpected(system_error(written ? errno : write_errno));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int rename_errno = errno;
    ::unlink(temp.c_str());
    return std::unexpected(system_error(rename_errno));
  }
  return {};
}

// The unlink result is ignored, so a missing file is not reported.
void CacheStore::forget(std::string_view key) const { ::unlink(path_of(key).c_str()); }

Result<ClearedFiles> clear_store(const fs::path& dir) {
  ClearedFiles cleared;
  std::error_code ec;
  // An error from the existence check also yields zero counts.
  if (!fs::exists(dir, ec)) return cleared;
  // Counting finishes before anything is removed, so a walk error leaves the store intact; an
  // entry whose size cannot be read stops the count with its error.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    const std::uintmax_t size = it->file_size(entry_ec);
    if (entry_ec) return std::unexpected(system_error(entry_ec.value()));
    ++cleared.count;
    cleared.bytes += size;
  }
  if (ec) return std::unexpected(system_error(ec.value()));

  const std::string failed =
      fmt::format("Failed to read directory contents while clearing cache, at {}", dir.string());
  // Top-level entries are collected first and removed afterwards, so no directory is changed while
  // it is being iterated; `dir` itself is kept.
  std::vector<fs::path> children;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(it->path());
  }
  if (ec) return std::unexpected(with_context(system_error(ec.value()), failed));
  for (const fs::path& child : children) {
    fs::remove_all(child, ec);
    if (ec) return std::unexpected(with_context(system_error(ec.value()), failed));
  }
  return cleared;
}

}  // namespace citeforge::net
