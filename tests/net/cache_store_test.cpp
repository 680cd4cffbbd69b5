#include "net/cache_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/command_io.hpp"
#include "net/cache_command.hpp"
#include "test_support.hpp"

namespace citeforge::net {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kKey = "ab" + std::string(62, '0');

// Values live under a two-digit subdirectory of their key; writing replaces,
// forgetting removes, and no temporary file stays behind.
TEST(CacheStore, WritesReadsReplacesAndForgets) {
  TempDir dir;
  const CacheStore store(dir.path() / "c");
  EXPECT_FALSE(store.read(kKey));
  ASSERT_TRUE(store.write(kKey, "one"));
  EXPECT_EQ(store.path_of(kKey), dir.path() / "c" / "ab" / kKey);
  EXPECT_EQ(store.read(kKey), "one");
  ASSERT_TRUE(store.write(kKey, "two, longer"));
  EXPECT_EQ(store.read(kKey), "two, longer");
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir.path() / "c" / "ab")) {
    names.push_back(item.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{kKey});
  store.forget(kKey);
  EXPECT_FALSE(store.read(kKey));
  store.forget(kKey);  // absent: nothing happens

  // A directory where the value should be reads as a miss, and a store
  // whose directory cannot be made fails to write without a trace.
  fs::create_directories(store.path_of("cd" + std::string(62, '1')));
  EXPECT_FALSE(store.read("cd" + std::string(62, '1')));
  write_text(dir.path() / "blocked", "");
  const CacheStore blocked(dir.path() / "blocked" / "c");
  EXPECT_FALSE(blocked.write(kKey, "v"));
}

// Writers racing on one key leave one whole value, and a reader sees only
// whole values.
TEST(CacheStore, ConcurrentWritersLeaveOneWholeValue) {
  TempDir dir;
  const CacheStore store(dir.path());
  std::vector<std::string> values;
  for (char c = 'a'; c < 'i'; ++c) values.emplace_back(100000 + (c - 'a') * 777, c);
  std::atomic<bool> torn{false};
  std::atomic<bool> done{false};
  {
    std::jthread reader([&] {
      while (!done) {
        const std::optional<std::string> v = store.read(kKey);
        if (v && std::find(values.begin(), values.end(), *v) == values.end()) torn = true;
      }
    });
    std::vector<std::jthread> writers;
    for (const std::string& value : values) {
      writers.emplace_back([&store, &value] {
        for (int i = 0; i < 20; ++i) (void)store.write(kKey, value);
      });
    }
    writers.clear();
    done = true;
  }
  EXPECT_FALSE(torn);
  const std::optional<std::string> last = store.read(kKey);
  ASSERT_TRUE(last);
  EXPECT_NE(std::find(values.begin(), values.end(), *last), values.end());
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(dir.path()))
    files += item.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// `cache clear` counts the files and bytes it removes and empties the
// directory; a missing directory removes nothing.
TEST(CacheCommand, ClearCountsAndRemoves) {
  TempDir dir;
  const CacheStore store(dir.path() / "c");
  ASSERT_TRUE(store.write(kKey, std::string(1000, 'x')));
  ASSERT_TRUE(store.write("cd" + kKey.substr(2), std::string(536, 'y')));
  std::ostringstream out, err;
  std::istringstream in;
  CommandIo io{in, out, err};
  EXPECT_EQ(run_cache_clear(dir.path() / "c", io).value_or(-1), 0);
  EXPECT_EQ(out.str(), "Clearing cache...\nRemoved 2 files (1 KiB)\n");
  EXPECT_TRUE(fs::exists(dir.path() / "c"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "c"));

  for (const std::optional<fs::path>& missing :
       {std::optional<fs::path>(dir.path() / "none"), std::optional<fs::path>()}) {
    out.str("");
    EXPECT_EQ(run_cache_clear(missing, io).value_or(-1), 0);
    EXPECT_EQ(out.str(), "Clearing cache...\nRemoved 0 files (0 B)\n");
  }
  EXPECT_TRUE(err.str().empty());
}

// `cache dir` prints the directory, or fails without one.
TEST(CacheCommand, DirPrintsTheDirectoryOrFails) {
  std::ostringstream out, err;
  std::istringstream in;
  CommandIo io{in, out, err};
  EXPECT_EQ(run_cache_dir(fs::path("/x/citeforge"), io).value_or(-1), 0);
  EXPECT_EQ(out.str(), "/x/citeforge\n");
  out.str("");
  EXPECT_EQ(run_cache_dir(std::nullopt, io).value_or(-1), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "No cache directory!\n");
}

// Sizes are scaled by 1024 with truncation, up to Yi.
TEST(CacheCommand, FormatsByteSizesInBinaryUnits) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0 B"},
               {1023, "1023 B"},
               {1024, "1 KiB"},
               {1536, "1 KiB"},
               {3u << 20, "3 MiB"},
               {(1ull << 30) - 1, "1023 MiB"},
               {1ull << 40, "1 TiB"},
               {~0ull, "15 EiB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_byte_size(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace citeforge::net
