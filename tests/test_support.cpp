/*
 * Test helpers. RAII guards cover a temporary directory, the working directory and injected
 * temp-file faults, and run_citeforge runs the binary as a child with piped standard streams.
 * There are also a corpus .bib lister and whole-file binary read and write helpers. TempFileFaults
 * swaps temp_file_calls() for wrappers that read file-scope globals, and restores the saved calls
 * when it is destroyed. Nesting two guards would save the wrappers as the real calls.
 */
#include "test_support.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "text/edit.hpp"

namespace citeforge::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "citeforge-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error_code overload keeps the destructor from throwing; a failed removal is ignored.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::file_names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted, so results do not depend on the order of directory iteration.
  std::sort(names.begin(), names.end());
  return names;
}

// The previous directory is captured before the change. If changing directory throws, no
// destructor runs and nothing needs restoring.
CurrentDir::CurrentDir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

namespace {
// Reads until read returns 0 (end of file, once every write end is closed) or -1.
std::string drain(int fd) {
  std::string data;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    data.append(buffer, static_cast<std::size_t>(n));
  return data;
}
}  // namespace

std::string citeforge_binary() {
  const char* chosen = std::getenv("CITEFORGE_TEST_BINARY");
  // An empty CITEFORGE_TEST_BINARY counts as unset and falls back to the compile-time path.
  return chosen != nullptr && *chosen != '\0' ? chosen : CITEFORGE_BINARY;
}

RunResult run_citeforge(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                        std::string_view stdin_text,
                        const std::vector<std::pair<std::string, std::string>>& env) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The originals must be closed after dup2. A child-held copy of in_pipe[1] would keep its own
    // stdin from ever reaching end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      ::close(fd);
    // A failed chdir exits with 127, the same code as a failed execv.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::unsetenv("NO_COLOR");
    // Caller variables are applied after NO_COLOR is removed, so a test can still set NO_COLOR
    // explicitly.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string binary = citeforge_binary();
    argv.push_back(binary.data());
    // execv takes non-const char pointers, so the arguments are copied into mutable strings first.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // stdin is fed from its own thread, so the parent never blocks on a full stdin pipe while the
  // child blocks on full output pipes. The text is copied into the lambda, and closing fd gives
  // the child end of file. A failed write stops feeding.
  std::thread feeder([fd = in_pipe[1], text = std::string(stdin_text)] {
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
  RunResult result;
  // stderr is drained on a second thread while this thread drains stdout, so that neither pipe
  // fills and stalls the child.
  std::thread err_reader([&] { result.err = drain(err_pipe[0]); });
  result.out = drain(out_pipe[0]);
  err_reader.join();
  feeder.join();
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Normal exit gives the exit code; death by signal gives 128 plus the signal number, so SIGKILL
  // (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::vector<std::filesystem::path> corpus_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(CITEFORGE_CORPUS_DIR)) {
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {
// What the faults in force replace; the calls are plain function pointers.
int g_write_errno = 0;
bool g_unnamed_files = true;
TempFileCalls g_real_calls{};

int faulty_open(const char* path, int flags, mode_t mode) {
  // The whole O_TMPFILE mask is compared because it is a multi-bit flag. A plain O_DIRECTORY open
  // does not match it.
  if (!g_unnamed_files && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return g_real_calls.open(path, flags, mode);
}

ssize_t faulty_write(int fd, const void* bytes, std::size_t size) {
  // While a nonzero errno is set, every write fails with it and writes no bytes.
  if (g_write_errno != 0) {
    errno = g_write_errno;
    return -1;
  }
  return g_real_calls.write(fd, bytes, size);
}
}  // namespace

TempFileFaults::TempFileFaults(int write_errno, bool unnamed_files) {
  // The real calls are saved before the wrappers are installed, because the wrappers forward to
  // them.
  g_real_calls = temp_file_calls();
  g_write_errno = write_errno;
  g_unnamed_files = unnamed_files;
  temp_file_calls() = {faulty_open, faulty_write};
}

TempFileFaults::~TempFileFaults() { temp_file_calls() = g_real_calls; }

}  // namespace citeforge::testing

namespace citeforge {

void write_text(const std::filesystem::path& path, std::string_view text) {
  // Binary mode with truncation, so the file holds exactly the given bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_text(const std::filesystem::path& path) {
  // Binary mode returns the bytes unchanged, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace citeforge
