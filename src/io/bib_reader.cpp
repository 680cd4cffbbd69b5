#include "io/bib_reader.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/page_memory.hpp"
#include "base/parallel.hpp"
#include "base/utils.hpp"
#include "base/warning.hpp"
#include "text/unicode.hpp"

namespace citeforge {

namespace {

constexpr std::string_view kDirectivePrefix = "// citeforge:";
constexpr std::string_view kContinuationPrefix = "// ";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

std::unexpected<Error> too_large() {
  return fail("file is larger than 4 GiB, the largest bibliography citeforge can read");
}

// Reads up to `size` bytes into `out`; returns the count, or -1 with errno.
ssize_t read_fully(int fd, char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Reads up to `size` bytes at `offset` into `out`; returns the count, or -1
// with errno.
ssize_t pread_fully(int fd, char* out, std::size_t size, std::size_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// How many parts a large file is read and checked in: one per core, none
// smaller than 8 MiB, where starting a thread would cost more than it saves.
std::size_t part_count(std::size_t size) {
  constexpr std::size_t kMinPart = std::size_t{8} << 20;
  return std::clamp<std::size_t>(size / kMinPart, 1, worker_count());
}

// Reads the first `size` bytes of a regular file into `out`, a part per
// core: the kernel zeroes each fresh page of the buffer before copying into
// it, and that work then runs on all cores. Returns the bytes read up to the
// first part that came short (the file shrank), or -1 with errno.
ssize_t read_in_parts(int fd, char* out, std::size_t size) {
  const std::size_t parts = part_count(size);
  if (parts == 1) return read_fully(fd, out, size);
  std::vector<ssize_t> got(parts);
  std::vector<int> errors(parts);
  const auto part_start = [&](std::size_t part) { return size / parts * part; };
  const auto part_end = [&](std::size_t part) {
    return part + 1 == parts ? size : part_start(part + 1);
  };
  parallel_for(parts, [&](std::size_t part) {
    const std::size_t start = part_start(part);
    got[part] = pread_fully(fd, out + start, part_end(part) - start, start);
    if (got[part] < 0) errors[part] = errno;
  });
  std::size_t total = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    if (got[part] < 0) {
      errno = errors[part];
      return -1;
    }
    total += static_cast<std::size_t>(got[part]);
    if (total < part_end(part)) break;
  }
  // Whatever follows is read from here on.
  if (::lseek(fd, static_cast<off_t>(total), SEEK_SET) < 0) return -1;
  return static_cast<ssize_t>(total);
}

// Reads the whole file: the `expected` bytes its size announces straight
// into the result, then whatever follows (a file that grew, or one whose size
// is not known) in chunks.
Result<std::string> read_all(int fd, std::size_t expected) {
  std::string text;
  text.reserve(expected);
  advise_huge_pages(text.data(), text.capacity());
  int error = 0;
  text.resize_and_overwrite(expected, [&](char* buffer, std::size_t size) {
    const ssize_t got = read_in_parts(fd, buffer, size);
    if (got < 0) error = errno;
    return got < 0 ? std::size_t{0} : static_cast<std::size_t>(got);
  });
  if (error != 0) return std::unexpected(system_error(error));
  if (text.size() < expected) return text;
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = read_fully(fd, chunk.data(), chunk.size());
    if (got < 0) return std::unexpected(system_error(errno));
    text.append(chunk.data(), static_cast<std::size_t>(got));
    if (text.size() > kMaxSourceSize) return too_large();
    if (static_cast<std::size_t>(got) < chunk.size()) return text;
  }
}

// `is_valid_utf8` on a part of a large text per core. Parts are split before
// a byte that starts a character, so no character straddles two of them.
bool is_valid_utf8_in_parts(std::string_view text) {
  const std::size_t parts = part_count(text.size());
  if (parts == 1) return is_valid_utf8(text);
  const auto is_continuation = [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
  };
  std::vector<std::size_t> bounds(parts + 1, text.size());
  bounds[0] = 0;
  for (std::size_t part = 1; part < parts; ++part) {
    std::size_t at = std::max(bounds[part - 1], text.size() / parts * part);
    while (at < text.size() && is_continuation(text[at])) ++at;
    bounds[part] = at;
  }
  std::atomic<bool> valid{true};
  parallel_for(parts, [&](std::size_t part) {
    if (!is_valid_utf8(text.substr(bounds[part], bounds[part + 1] - bounds[part]))) valid = false;
  });
  return valid;
}

// Offset of the first line at or after `from` (a line start) that begins
// with "// citeforge:", or npos.
std::size_t find_directive_line(std::string_view text, std::size_t from) {
  while (from < text.size()) {
    // glibc's memmem skips ahead by the pattern's length, where a search by
    // the first character stops at every "/" of every URL in a large file.
    const void* found = ::memmem(text.data() + from, text.size() - from, kDirectivePrefix.data(),
                                 kDirectivePrefix.size());
    if (found == nullptr) return std::string_view::npos;
    const auto hit = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (hit == 0 || text[hit - 1] == '\n') return hit;
    from = hit + 1;
  }
  return std::string_view::npos;
}

}  // namespace

Result<std::string> read_bib_file(const std::filesystem::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(system_error(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(system_error(errno));
  std::size_t expected = 0;
  if (S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSourceSize) return too_large();
    expected = static_cast<std::size_t>(info.st_size);
  }
  auto text = read_all(fd.get(), expected);
  if (!text) return text;
  if (!is_valid_utf8_in_parts(*text)) return fail("stream did not contain valid UTF-8");
  return text;
}

Result<std::string> read_bib_text(std::istream& in) {
  std::string text;
  std::array<char, 65536> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSourceSize) return too_large();
  }
  if (in.bad()) return fail("failed reading standard input");
  if (!is_valid_utf8_in_parts(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

Dialect dialect_of_path(const std::filesystem::path& path) {
  return path.stem().string().ends_with("-biblatex") ? Dialect::BibLaTeX : Dialect::BibTeX;
}

Dialect dialect_of_text(std::string_view text) {
  static constexpr std::array<std::string_view, 10> kMarkers = {
      "journaltitle", "urldate",  "langid",  "eventtitle", "@online",
      "@software",    "@dataset", "@thesis", "@report",    "@mvbook"};
  const std::string lower = ascii_lowercase(text);
  for (std::string_view marker : kMarkers) {
    if (lower.find(marker) != std::string::npos) return Dialect::BibLaTeX;
  }
  return Dialect::BibTeX;
}

std::string read_directive_block(std::string_view text) {
  std::string block;
  std::size_t pos = find_directive_line(text, 0);
  if (pos == std::string_view::npos) return block;
  for (;;) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(pos, end - pos);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kDirectivePrefix)) {
      const std::string_view rest = trim_unicode(line.substr(kDirectivePrefix.size()));
      if (!rest.empty()) {
        block += rest;
        block += '\n';
      }
    } else if (line.starts_with(kContinuationPrefix)) {
      block += line.substr(kContinuationPrefix.size());
      block += '\n';
    } else {
      break;
    }
    if (newline == std::string_view::npos) break;
    pos = newline + 1;
  }
  return block;
}

bool has_directive(std::string_view text) {
  return find_directive_line(text, 0) != std::string_view::npos;
}

bool is_skipped(const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    if (!equals_ignore_ascii_case(field.name, "citeforge-skip")) continue;
    const std::string value = value_text(field.pieces());
    if (!equals_ignore_ascii_case(trim_unicode(value), "false")) return true;
  }
  return false;
}

Result<CFConfig> file_config(const ConfigLayers& base, std::string_view text) {
  std::string block = read_directive_block(text);
  if (block.empty()) return resolve_config(base);
  return resolve_config(with_directive(base, std::move(block)));
}

GenericEntry generic_from_raw(const RawEntry& entry) {
  BibReadState state;
  return generic_from_raw(entry, state);
}

void read_entry_type(GenericEntry& generic, std::string_view kind, BibReadState& state) {
  std::string type_name = to_lower_full(kind);
  generic.entry_type = entry_type_in_dialect(type_name, state.dialect);
  if (!generic.entry_type) {
    if (std::ranges::find(state.reported_types, type_name) == state.reported_types.end()) {
      emit_warning(fmt::format("Don't know BibTeX type \"{}\"\n", type_name));
      state.reported_types.push_back(type_name);
    }
    // A name the other dialect knows (online in a BibTeX file) is written as
    // misc, as before; only a name foreign to both survives as it is.
    const Dialect other = state.dialect == Dialect::BibTeX ? Dialect::BibLaTeX : Dialect::BibTeX;
    if (!entry_type_in_dialect(type_name, other)) generic.type_name = std::move(type_name);
  } else if (type_name != bib_type_name(*generic.entry_type, state.dialect)) {
    generic.type_name = std::move(type_name);
  }
}

GenericEntry generic_from_raw(const RawEntry& entry, BibReadState& state) {
  GenericEntry generic;
  generic.key = std::string(entry.key);
  read_entry_type(generic, entry.kind, state);
  for (const RawField& field : entry.fields) {
    add_bibtex_field(generic, field.name, value_text(field.pieces()), state.dialect);
  }
  return generic;
}

BraceNode::~BraceNode() {
  // Children are moved into a work list level by level, so every node is
  // destroyed with an empty child list and no destructor call nests.
  if (children.empty()) return;
  std::vector<BraceNode> pending = std::move(children);
  while (!pending.empty()) {
    std::vector<BraceNode> grandchildren = std::move(pending.back().children);
    pending.pop_back();
    for (BraceNode& node : grandchildren) pending.push_back(std::move(node));
  }
}

Result<std::vector<BraceNode>> brace_structure(std::string_view text) {
  // An explicit stack instead of recursion: values come from files, and their
  // nesting depth is not bounded. The nodes of all open groups wait in one
  // list, so that each group allocates once, for its children, when it closes.
  struct OpenGroup {
    std::size_t start;          // offset of its "{"
    std::size_t first_pending;  // where its children begin in `pending`
  };
  std::vector<BraceNode> pending;
  std::vector<OpenGroup> open;
  // Enough for a typical title, which then grows neither list.
  pending.reserve(16);
  open.reserve(4);
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Not find_first_of: it calls memchr once for every byte it passes.
    const std::size_t brace = find_any_of3(text.data(), pos, text.size(), '{', '}', '}');
    if (brace > pos) pending.emplace_back(BraceNode::Kind::Text, pos, brace);
    if (brace == text.size()) break;
    if (text[brace] == '{') {
      open.push_back({brace, pending.size()});
    } else {
      if (open.empty()) return fail(fmt::format("Unexpected closing brace at byte {}", brace));
      const OpenGroup group = open.back();
      open.pop_back();
      const auto first = pending.begin() + static_cast<std::ptrdiff_t>(group.first_pending);
      std::vector<BraceNode> children(std::make_move_iterator(first),
                                      std::make_move_iterator(pending.end()));
      pending.erase(first, pending.end());
      pending.emplace_back(BraceNode::Kind::Group, group.start, brace + 1, std::move(children));
    }
    pos = brace + 1;
  }
  if (!open.empty()) return fail("Input ended before closing all braces");
  return pending;
}

}  // namespace citeforge
