#include "text/edit.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/utils.hpp"

namespace citeforge {

std::string_view edit_error_message(EditError error) {
  switch (error) {
    case EditError::InvalidRange:
      return "Invalid range boundaries (bug)";
    case EditError::Io:
      return "IO error occurred while writing edits";
  }
  return "";
}

std::expected<void, EditError> apply_edits(std::string_view source, std::span<const TextEdit> edits,
                                           ByteSink& sink) {
  std::vector<const TextEdit*> order;
  order.reserve(edits.size());
  for (const TextEdit& edit : edits) order.push_back(&edit);
  std::stable_sort(order.begin(), order.end(),
                   [](const TextEdit* a, const TextEdit* b) { return a->start < b->start; });

  std::size_t cursor = 0;
  for (const TextEdit* edit : order) {
    if (edit->start < cursor) continue;  // overlaps an edit already applied
    if (!is_char_boundary(source, edit->start) || !is_char_boundary(source, edit->end) ||
        edit->end < edit->start) {
      return std::unexpected(EditError::InvalidRange);
    }
    if (!sink.write(source.substr(cursor, edit->start - cursor)) ||
        !sink.write(edit->replacement)) {
      return std::unexpected(EditError::Io);
    }
    cursor = edit->end;
  }
  if (!sink.write(source.substr(cursor))) return std::unexpected(EditError::Io);
  return {};
}

std::expected<std::string, EditError> apply_edits_to_string(std::string_view source,
                                                            std::span<const TextEdit> edits) {
  std::string out;
  out.reserve(source.size());
  StringSink sink(out);
  if (auto applied = apply_edits(source, edits, sink); !applied) {
    return std::unexpected(applied.error());
  }
  return out;
}

Result<void> apply_edits_to_file(const std::filesystem::path& path, std::string_view source,
                                 std::span<const TextEdit> edits) {
  auto text = apply_edits_to_string(source, edits);
  if (!text) return fail(std::string(edit_error_message(text.error())));
  return write_file_atomically(path, *text);
}

namespace {

// Random file-name characters for temporary files.
std::string random_suffix() {
  static constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[10];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    internal_error("getrandom failed");
  }
  std::string out;
  for (unsigned char b : bytes) out += kAlphabet[b % kAlphabet.size()];
  return out;
}

int open_file(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

// An open temporary file in `dir`; `path` is empty while the file has no name.
struct TempFile {
  int fd = -1;
  std::filesystem::path path;
};

// Where the running process sees its descriptor `fd`; linking that path gives
// an unnamed file a name.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives a name to a fresh ".tmp<random>" in `dir`, retrying while the name
// exists: `make` creates it, or fails with errno.
template <class Make>
Result<std::filesystem::path> claim_temp_name(const std::filesystem::path& dir, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = dir / (".tmp" + random_suffix());
    if (make(candidate)) return candidate;
    if (errno != EEXIST) return std::unexpected(system_error(errno));
  }
  return fail("could not find an unused temporary file name");
}

// Creates a temporary file in `dir`: unnamed where the file system has
// O_TMPFILE and the descriptor can later be linked through /proc, otherwise
// named ".tmp<random>".
Result<TempFile> create_temp_file(const std::filesystem::path& dir) {
  const int unnamed = temp_file_calls().open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (::faccessat(AT_FDCWD, descriptor_path(unnamed).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
      return TempFile{unnamed, {}};
    }
    ::close(unnamed);
  }
  int fd = -1;
  auto named = claim_temp_name(dir, [&fd](const std::filesystem::path& candidate) {
    fd = temp_file_calls().open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  if (!named) return std::unexpected(std::move(named.error()));
  return TempFile{fd, std::move(*named)};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = temp_file_calls().write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file gets the permissions of the one it replaces, so that a rewrite
// does not silently change who may read the bibliography.
void copy_permissions(int fd, const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
}

// Flushes the temporary file in `dir`, names it if it has no name yet, closes
// it and renames it over `target`; removes it on any failure. `temp.fd` is
// closed in every case.
Result<void> finish_temp_file(TempFile temp, const std::filesystem::path& dir,
                              const std::filesystem::path& target) {
  copy_permissions(temp.fd, target);
  Error error;
  int err = 0;
  if (::fsync(temp.fd) != 0) err = errno;
  if (err == 0 && temp.path.empty()) {
    // rename cannot move a file without a name, and linkat cannot replace
    // the target; the name lives only until the rename below.
    const std::string source = descriptor_path(temp.fd);
    auto named = claim_temp_name(dir, [&source](const std::filesystem::path& candidate) {
      return ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
             0;
    });
    if (named) {
      temp.path = std::move(*named);
    } else {
      error = std::move(named.error());
      err = -1;
    }
  }
  if (::close(temp.fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.path.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    if (!temp.path.empty()) ::unlink(temp.path.c_str());
    return std::unexpected(err > 0 ? system_error(err) : std::move(error));
  }
  return {};
}

std::filesystem::path directory_of(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path dir = directory_of(path);
  auto temp = create_temp_file(dir);
  if (!temp) return std::unexpected(temp.error());
  if (!write_all(temp->fd, bytes)) {
    const int err = errno;
    ::close(temp->fd);
    if (!temp->path.empty()) ::unlink(temp->path.c_str());
    return std::unexpected(system_error(err));
  }
  return finish_temp_file(std::move(*temp), dir, path);
}

// Buffers writes so that formatting many small pieces costs few system calls.
class WorkingDirTempFile::FileSink final : public ByteSink {
 public:
  explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kCapacity); }
  bool write(std::string_view bytes) override {
    if (error_ != 0) return false;
    if (buffer_.size() + bytes.size() > kCapacity && !flush()) return false;
    if (bytes.size() >= kCapacity) {
      if (!write_all(fd_, bytes)) error_ = errno ? errno : EIO;
      return error_ == 0;
    }
    buffer_.append(bytes);
    return true;
  }
  bool flush() {
    if (error_ == 0 && !buffer_.empty() && !write_all(fd_, buffer_)) error_ = errno ? errno : EIO;
    buffer_.clear();
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 18;
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

WorkingDirTempFile::WorkingDirTempFile(int fd, std::filesystem::path dir,
                                       std::filesystem::path path)
    : fd_(fd),
      dir_(std::move(dir)),
      path_(std::move(path)),
      sink_(std::make_unique<FileSink>(fd)) {}

WorkingDirTempFile::WorkingDirTempFile(WorkingDirTempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      dir_(std::move(other.dir_)),
      path_(std::move(other.path_)),
      sink_(std::move(other.sink_)),
      done_(std::exchange(other.done_, true)) {}

WorkingDirTempFile::~WorkingDirTempFile() {
  if (done_ || fd_ < 0) return;
  ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

Result<WorkingDirTempFile> WorkingDirTempFile::create() { return create_in({}); }

Result<WorkingDirTempFile> WorkingDirTempFile::create_in(const std::filesystem::path& dir) {
  std::filesystem::path where = dir.empty() ? std::filesystem::path(".") : dir;
  auto temp = create_temp_file(where);
  if (!temp) return std::unexpected(temp.error());
  return WorkingDirTempFile(temp->fd, std::move(where), std::move(temp->path));
}

ByteSink& WorkingDirTempFile::sink() { return *sink_; }

Result<void> WorkingDirTempFile::commit(const std::filesystem::path& target) {
  if (done_) internal_error("temporary file committed twice");
  done_ = true;
  if (!sink_->flush()) {
    const int err = sink_->error();
    ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
    return std::unexpected(system_error(err));
  }
  auto finished = finish_temp_file({fd_, path_}, dir_, target);
  path_.clear();
  return finished;
}

std::optional<Error> WorkingDirTempFile::write_error() const {
  if (sink_->error() == 0) return std::nullopt;
  return system_error(sink_->error());
}

Error edit_error_into(EditError error, const WorkingDirTempFile& file) {
  Error out = make_error(std::string(edit_error_message(error)));
  if (error == EditError::Io) {
    if (auto cause = file.write_error()) out.causes.push_back(std::move(cause->message));
  }
  return out;
}

TempFileCalls& temp_file_calls() {
  static TempFileCalls calls{open_file, ::write};
  return calls;
}

}  // namespace citeforge
