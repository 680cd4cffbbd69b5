#include "text/edit.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

struct ApplyCase {
  const char* name;
  const char* source;
  std::vector<TextEdit> edits;
  const char* expected;
};

// Edits apply in one pass, sorted stably by start; an edit starting before the
// end of the one applied before it is skipped.
TEST(ApplyEdits, AppliesInOnePass) {
  const ApplyCase cases[] = {
      {"no edits", "hello world", {}, "hello world"},
      {"same start, first wins", "0123456789", {{5, 9, "A"}, {5, 7, "B"}}, "01234A9"},
      {"insertion then replacement", "0123456789", {{5, 5, "I"}, {5, 8, "R"}}, "01234IR89"},
      {"descending order", "abcdef", {{4, 5, "E"}, {0, 1, "A"}}, "AbcdEf"},
      {"overlap skipped", "abcdef", {{1, 4, "X"}, {2, 3, "Y"}}, "aXef"},
      {"end at source length", "abc", {{1, 3, "Z"}}, "aZ"},
      {"append at end", "abc", {{3, 3, "!"}}, "abc!"},
      {"multibyte boundaries", "a\xC3\xA9z", {{1, 3, "e"}}, "aez"},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = apply_edits_to_string(c.source, c.edits);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(ApplyEdits, RejectsBoundariesInsideCharactersOrPastTheEnd) {
  const std::vector<TextEdit> inside = {{2, 3, "x"}};
  auto out = apply_edits_to_string("a\xC3\xA9z", inside);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(edit_error_message(out.error()), "Invalid range boundaries (bug)");

  const std::vector<TextEdit> past = {{2, 9, "x"}};
  EXPECT_FALSE(apply_edits_to_string("abc", past).has_value());
}

TEST(ApplyEditsToFile, LeavesFileUntouchedOnBadRange) {
  testing::TempDir dir;
  const auto path = dir.path() / "refs.bib";
  write_text(path, "a\xC3\xA9z");
  const std::vector<TextEdit> edits = {{2, 3, "x"}};
  auto result = apply_edits_to_file(path, "a\xC3\xA9z", edits);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "Invalid range boundaries (bug)");
  EXPECT_EQ(read_text(path), "a\xC3\xA9z");
  EXPECT_EQ(dir.file_names(), std::vector<std::string>{"refs.bib"});
}

TEST(WriteFileAtomically, ReplacesWholeFileAndKeepsPermissions) {
  testing::TempDir dir;
  const auto path = dir.path() / "refs.bib";
  write_text(path, "old content that is longer");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(path, "new").has_value());
  EXPECT_EQ(read_text(path), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.file_names(), std::vector<std::string>{"refs.bib"});
}

TEST(WriteFileAtomically, FailsWithoutTouchingTargetInUnwritableDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
  testing::TempDir dir;
  const auto path = dir.path() / "refs.bib";
  write_text(path, "old");
  ::chmod(dir.path().c_str(), 0555);
  auto result = write_file_atomically(path, "new");
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(read_text(path), "old");
}

// The temporary file is unnamed while it is written where the file system
// allows it (a killed run leaves nothing), named ".tmp..." where it does not;
// either way the target is replaced whole and nothing else stays.
TEST(WorkingDirTempFile, StreamsIntoWorkingDirectoryAndRenames) {
  for (const bool unnamed_files : {true, false}) {
    SCOPED_TRACE(unnamed_files ? "unnamed" : "named");
    testing::TempFileFaults faults(0, unnamed_files);
    testing::TempDir dir;
    testing::CurrentDir cwd(dir.path());
    const auto target = dir.path() / "refs.bib";
    write_text(target, "old");
    {
      auto temp = WorkingDirTempFile::create();
      ASSERT_TRUE(temp.has_value());
      ASSERT_TRUE(temp->sink().write("new "));
      ASSERT_TRUE(temp->sink().write(std::string(1 << 19, 'x')));
      if (temp->path().empty()) {
        // Only file systems without O_TMPFILE name the file from the start.
        EXPECT_TRUE(unnamed_files);
        EXPECT_EQ(dir.file_names(), std::vector<std::string>{"refs.bib"});
      } else {
        EXPECT_EQ(temp->path().filename().string().rfind(".tmp", 0), 0u);
        EXPECT_EQ(dir.file_names().size(), 2u);
      }
      ASSERT_TRUE(temp->commit(target).has_value());
    }
    EXPECT_EQ(read_text(target).size(), 4u + (1u << 19));
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{"refs.bib"});
  }
}

// On the test machine's temporary directory (tmpfs or ext4) the file is
// created unnamed; a fallback that always kicked in would go unnoticed.
TEST(WorkingDirTempFile, IsUnnamedWhereTheFileSystemAllows) {
  testing::TempDir dir;
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE here";
  ::close(probe);
  auto temp = WorkingDirTempFile::create_in(dir.path());
  ASSERT_TRUE(temp.has_value());
  EXPECT_TRUE(temp->path().empty());
  EXPECT_TRUE(dir.file_names().empty());
}

// A full disk: the write fails with the system's reason, the target keeps
// its content and no temporary file stays, in both ways of creating one.
TEST(WriteFileAtomically, FullDiskKeepsTheTargetAndLeavesNothing) {
  for (const bool unnamed_files : {true, false}) {
    SCOPED_TRACE(unnamed_files ? "unnamed" : "named");
    testing::TempDir dir;
    const auto path = dir.path() / "refs.bib";
    write_text(path, "old");
    testing::TempFileFaults faults(ENOSPC, unnamed_files);
    auto result = write_file_atomically(path, "new");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, std::strerror(ENOSPC));
    EXPECT_EQ(read_text(path), "old");
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{"refs.bib"});
  }
}

// Edits that fail to go into the file keep the reason as their cause.
TEST(WorkingDirTempFile, EditErrorCarriesTheFailedWrite) {
  testing::TempDir dir;
  testing::TempFileFaults faults(ENOSPC, true);
  auto temp = WorkingDirTempFile::create_in(dir.path());
  ASSERT_TRUE(temp.has_value());
  EXPECT_EQ(temp->write_error(), std::nullopt);
  const Error before = edit_error_into(EditError::Io, *temp);
  EXPECT_TRUE(before.causes.empty());
  // Larger than the sink's buffer, so that it reaches the file at once.
  EXPECT_FALSE(temp->sink().write(std::string(1 << 19, 'x')));
  const Error io = edit_error_into(EditError::Io, *temp);
  EXPECT_EQ(io.message, "IO error occurred while writing edits");
  EXPECT_EQ(io.causes, std::vector<std::string>{std::strerror(ENOSPC)});
  EXPECT_TRUE(edit_error_into(EditError::InvalidRange, *temp).causes.empty());
}

TEST(WorkingDirTempFile, RemovedWhenAbandonedOrRenameFails) {
  testing::TempDir dir;
  testing::CurrentDir cwd(dir.path());
  {
    auto temp = WorkingDirTempFile::create();
    ASSERT_TRUE(temp.has_value());
    ASSERT_TRUE(temp->sink().write("partial"));
  }
  EXPECT_TRUE(dir.file_names().empty());
  {
    auto temp = WorkingDirTempFile::create();
    ASSERT_TRUE(temp.has_value());
    // Renaming onto a path inside a missing directory fails.
    auto result = temp->commit(dir.path() / "missing" / "refs.bib");
    EXPECT_FALSE(result.has_value());
  }
  EXPECT_TRUE(dir.file_names().empty());
}

}  // namespace
}  // namespace citeforge
