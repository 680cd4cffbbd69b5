// Byte-range text edits and whole-file replacement.
//
// Every change citeforge makes to a bibliography without re-printing it is a
// list of `TextEdit`s over the unchanged source, applied in one pass, so that
// everything outside the replaced ranges is reproduced byte for byte. Files are
// never changed in place: new content goes to a temporary file that is flushed
// to stable storage and renamed over the target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace citeforge {

// Replaces source bytes [start, end) by `replacement`; start == end inserts.
// Producers keep start <= end <= source length.
struct TextEdit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string replacement;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

enum class EditError {
  InvalidRange,  // "Invalid range boundaries (bug)"
  Io,            // "IO error occurred while writing edits"
};
[[nodiscard]] std::string_view edit_error_message(EditError error);

// Where edited or formatted text goes. `write` returns false on failure.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::string_view bytes) = 0;
};

// A sink appending to a string it does not own.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view bytes) override {
    out_.append(bytes);
    return true;
  }

 private:
  std::string& out_;
};

// Applies `edits` (any order) to `source`, writing the result to `sink`:
// edits are sorted stably by start; one that starts before the end of the
// previously applied edit overlaps it and is skipped. A start or end that is
// past the source or inside a UTF-8 character stops with InvalidRange (what was
// written so far stays written).
[[nodiscard]] std::expected<void, EditError> apply_edits(std::string_view source,
                                                         std::span<const TextEdit> edits,
                                                         ByteSink& sink);
// `apply_edits` into a new string.
[[nodiscard]] std::expected<std::string, EditError> apply_edits_to_string(
    std::string_view source, std::span<const TextEdit> edits);

// Applies the edits in memory and, only if that succeeds, replaces the file at
// `path` with `write_file_atomically`.
[[nodiscard]] Result<void> apply_edits_to_file(const std::filesystem::path& path,
                                               std::string_view source,
                                               std::span<const TextEdit> edits);

// Temporary files are created unnamed where the file system allows it
// (O_TMPFILE), and only given a name (".tmp" + random characters) once their
// content is complete, just before the rename; so a run killed while writing
// leaves nothing behind. Elsewhere they are named from the start, as below.

// Replaces `path` through a temporary file in its own directory: write, flush
// to stable storage, rename. On failure the target is untouched and the
// temporary file is removed.
[[nodiscard]] Result<void> write_file_atomically(const std::filesystem::path& path,
                                                 std::string_view bytes);

// A temporary file (unnamed, or ".tmp" + random characters, see above),
// created in the current working directory before the new content exists, so
// that content can be streamed into it. `commit` flushes it, names it if
// needed and renames it over the target (even when the content did not
// change); destroying it uncommitted removes it.
class WorkingDirTempFile {
 public:
  [[nodiscard]] static Result<WorkingDirTempFile> create();
  // The same, created in `dir` (the working directory when empty), for a
  // target in that directory.
  [[nodiscard]] static Result<WorkingDirTempFile> create_in(const std::filesystem::path& dir);
  WorkingDirTempFile(WorkingDirTempFile&& other) noexcept;
  WorkingDirTempFile& operator=(WorkingDirTempFile&&) = delete;
  ~WorkingDirTempFile();

  // Buffered sink over the file; a failed write is remembered and reported by
  // `commit`.
  [[nodiscard]] ByteSink& sink();
  [[nodiscard]] Result<void> commit(const std::filesystem::path& target);
  // The file's name; empty while it has none.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The system's description of the first write into `sink` that failed.
  [[nodiscard]] std::optional<Error> write_error() const;

 private:
  class FileSink;
  WorkingDirTempFile(int fd, std::filesystem::path dir, std::filesystem::path path);
  int fd_ = -1;
  std::filesystem::path dir_;
  std::filesystem::path path_;
  std::unique_ptr<FileSink> sink_;
  bool done_ = false;
};

// The error of edits that failed to go into `file`: the edit error's message
// and, for `EditError::Io`, the reason the write failed as its cause.
[[nodiscard]] Error edit_error_into(EditError error, const WorkingDirTempFile& file);

// The system calls behind temporary files, gathered so that tests can make
// them fail as a full disk or a file system without unnamed files would. The
// program itself never changes them.
struct TempFileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
};
[[nodiscard]] TempFileCalls& temp_file_calls();

}  // namespace citeforge
