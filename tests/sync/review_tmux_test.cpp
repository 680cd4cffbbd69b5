// `citeforge sync` as a person sees it: the built program runs in a detached
// tmux session of a fixed size; the test types keys, reads the screen, and
// checks the file and the terminal afterwards. The services' answers are put
// into the program's response cache beforehand and every other request goes
// to a proxy that refuses (or, for the fetching screen, never answers).
#include <arpa/inet.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/bib_parser.hpp"
#include "net/cache_store.hpp"
#include "net/cached_get.hpp"
#include "sync/doi_lookup.hpp"
#include "sync/sources/crossref/crossref.hpp"
#include "sync/sources/source_test_support.hpp"
#include "sync/sources/utils.hpp"
#include "test_support.hpp"

namespace citeforge::sync {
namespace {

namespace fs = std::filesystem;
using citeforge::testing::TempDir;
using testing::kRecordedAnswers;
using testing::recorded_answer;

// Output of a shell command.
std::string shell_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool tmux_installed() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// One tmux server of its own (its own socket), one window of 100x30.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command) {
    static std::atomic<int> counter{0};
    socket_ = "cf-review-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int started = std::system((tmux() + " -f /dev/null new-session -d -s t -x 100 -y 30 " +
                                     shell_quoted(command) + " >/dev/null 2>&1")
                                        .c_str());
    EXPECT_EQ(started, 0);
  }
  ~TmuxSession() { (void)std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  [[nodiscard]] std::string screen() const {
    return shell_output(tmux() + " capture-pane -p -t t 2>/dev/null");
  }
  // Waits up to 10 s for `text` on the screen; the screen as last seen.
  std::string wait_for(const std::string& text) const { return wait_for_all({text}); }
  // Waits up to 10 s for all of `texts` on one screen: a screen is drawn in
  // parts, so one text showing does not mean the others do yet.
  std::string wait_for_all(std::initializer_list<std::string> texts) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string shown;
    while (std::chrono::steady_clock::now() < deadline) {
      shown = screen();
      if (std::ranges::all_of(texts, [&](const std::string& text) {
            return shown.find(text) != std::string::npos;
          })) {
        return shown;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "never shown: " << fmt::format("{}", fmt::join(texts, " | ")) << "\nscreen:\n"
                  << shown;
    return shown;
  }
  // Keys by tmux name ("Right", "C-c") or, with `literal`, as text.
  void send(const std::string& keys, bool literal = false) const {
    (void)std::system(
        (tmux() + " send-keys -t t " + (literal ? "-l " : "") + keys + " >/dev/null 2>&1").c_str());
  }
  // Copies everything the program writes to the terminal from now on to
  // `path`.
  void log_output(const fs::path& path) const {
    (void)std::system((tmux() + " pipe-pane -t t -o " +
                       shell_quoted("cat >> " + shell_quoted(path.string())) + " >/dev/null 2>&1")
                          .c_str());
  }
  void resize(int width, int height) const {
    (void)std::system((tmux() + " resize-window -t t -x " + std::to_string(width) + " -y " +
                       std::to_string(height) + " >/dev/null 2>&1")
                          .c_str());
  }
  // Pane flags: "{alternate screen on} {cursor visible}".
  [[nodiscard]] std::string pane_flags() const {
    return shell_output(tmux() + " display-message -p -t t '#{alternate_on} #{cursor_flag}'");
  }

 private:
  [[nodiscard]] std::string tmux() const { return "tmux -L " + socket_; }
  std::string socket_;
};

// A TCP listener on 127.0.0.1 that never accepts: a proxy that never answers.
class SilentProxy {
 public:
  SilentProxy() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(fd_, 16), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~SilentProxy() { ::close(fd_); }
  SilentProxy(const SilentProxy&) = delete;
  SilentProxy& operator=(const SilentProxy&) = delete;
  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

constexpr const char* kTmuxDoi = "10.1126/science.169.3946.635";

// A working directory with refs.bib and a response cache holding the DOI
// resolver's answer for kTmuxDoi and Crossref's three uncertain answers for the
// title "Something else entirely".
struct SyncDir {
  TempDir dir;
  fs::path bib = dir.path() / "refs.bib";

  explicit SyncDir(const std::string& text) {
    write_text(bib, text);
    const net::CacheStore store(dir.path() / "xdg" / "citeforge");
    const auto now =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    const auto put = [&](const net::CachedRequest& request, const std::string& body) {
      EXPECT_TRUE(store.write(net::cache_key(request), net::encode_cached_value({body, now})));
    };
    const std::optional<std::string> csl = recorded_answer(
        "doi-csl-json", "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
    const std::optional<std::string> works =
        recorded_answer("crossref", "works-query-global-state-orcid-rows3.json");
    if (!csl || !works) return;
    net::CachedRequest doi;
    doi.url = net::Services{}.doi_resolver + kTmuxDoi;
    doi.accept = std::string(kCslJsonMediaType);
    put(doi, *csl);
    const std::string search_bib = "@article{x, title = {Something else entirely}}";
    Result<RawBibliography> raw = parse_raw(search_bib);
    Result<ResolvedBibliography> resolved = resolve(search_bib, *raw);
    Result<SourceRequest> search = crossref::search_request(resolved->entries[0]);
    EXPECT_TRUE(search.has_value());
    if (!search) return;
    net::CachedRequest crossref;
    crossref.url = request_url(net::Services{}, *search);
    crossref.query = search->query;
    put(crossref, *works);
  }

  // The shell command of the session: the program, then its status, whether
  // the terminal settings came back as they were, and a pause to be read.
  // With `pid_file`, the program runs as a child whose process id the
  // shell writes there (its input is still the terminal).
  [[nodiscard]] std::string command(const std::string& proxy = "http://127.0.0.1:9",
                                    bool pid_file = false) const {
    const std::string run = " sync refs.bib 2>err.txt" +
                            std::string(pid_file ? " </dev/tty & echo $! >pid.txt; wait $!" : "");
    return "cd " + shell_quoted(dir.path().string()) +
           " && S=$(stty -g); XDG_CACHE_HOME=" + shell_quoted((dir.path() / "xdg").string()) +
           " https_proxy=" + shell_quoted(proxy) +
           " no_proxy= LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color " +
           shell_quoted(citeforge::testing::citeforge_binary()) + run +
           "; echo EXIT=$?; [ \"$(stty -g)\" = \"$S\" ] && echo TTY-RESTORED; sleep 600";
  }
  [[nodiscard]] std::string err() const { return read_text(dir.path() / "err.txt"); }
};

// Waits for the program to end and checks the terminal came back: the
// normal screen, the cursor shown, the settings as before.
void expect_ended(const TmuxSession& session, int status) {
  const std::string screen = session.wait_for("EXIT=");
  EXPECT_NE(screen.find("EXIT=" + std::to_string(status)), std::string::npos) << screen;
  EXPECT_NE(session.wait_for("TTY-RESTORED").find("TTY-RESTORED"), std::string::npos);
  EXPECT_EQ(session.pane_flags(), "0 1\n");
}

constexpr const char* kTmuxDirective =
    "// citeforge:\n// [sync]\n// sources = [\"doi\", \"crossref\"]\n\n";

#define CF_NEEDS_TMUX_AND_ANSWERS()                               \
  if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed"; \
  if (!fs::exists(kRecordedAnswers))                              \
  GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers

// A whole run: the first entry accepted (the file is written before the
// second is reviewed), in the mode toggled to merge, which the second entry
// starts in; the second's uncertain candidates rotated and the entry marked
// to be skipped forever; the third, already marked, never shown. Also
// measures how soon a key press shows on the screen.
TEST(ReviewTmux, AcceptsRotatesMarksAndSummarises) {
  CF_NEEDS_TMUX_AND_ANSWERS();
  const std::string original = std::string(kTmuxDirective) + "@article{first, doi = {" + kTmuxDoi +
                               "}, title = {old title},\n"
                               "  note = {kept in merge mode}}\n\n"
                               "@article{second, title = {Something else entirely}}\n\n"
                               "@article{third, title = {Skipped}, citeforge-skip = {true}}\n";
  const SyncDir dir(original);
  const TmuxSession session(dir.command());

  std::string screen = session.wait_for("[1/3] first <- doi.org (doi match)");
  EXPECT_NE(screen.find("[m]ode: override"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 5 - @article{first, doi = {"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 7 +   title     = {The Structure of Ordinary Water},"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("[a]ccept"), std::string::npos);

  // Key to redraw: from sending "m" until the program's output shows the
  // new mode, read from a copy of the terminal output (polling the screen
  // would start a process each time). Less the time tmux takes to deliver a
  // key the program ignores ("x"): starting the tmux client dominates both.
  const fs::path log = dir.dir.path() / "output.log";
  session.log_output(log);
  const auto elapsed_ms = [](std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
  };
  std::vector<double> ms;
  for (int i = 0; i < 7; ++i) {
    const auto idle = std::chrono::steady_clock::now();
    session.send("x", true);
    const double delivery = elapsed_ms(idle);
    const char* expected = i % 2 == 0 ? "merge" : "override";
    const std::size_t before = fs::exists(log) ? fs::file_size(log) : 0;
    const auto start = std::chrono::steady_clock::now();
    session.send("m", true);
    while (elapsed_ms(start) < 5000) {
      if (fs::exists(log) && fs::file_size(log) > before &&
          read_text(log).substr(before).find(expected) != std::string::npos) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ms.push_back(std::max(0.0, elapsed_ms(start) - delivery));
    session.wait_for(std::string("[m]ode: ") + expected);
  }
  std::sort(ms.begin(), ms.end());
  ::testing::Test::RecordProperty("key_to_redraw_median_ms", std::to_string(ms[ms.size() / 2]));
  std::printf("key to redraw: median %.1f ms, max %.1f ms\n", ms[ms.size() / 2], ms.back());
  EXPECT_LT(ms[ms.size() / 2], 50.0);
  // Merge mode keeps the note the candidate lacks.
  screen = session.wait_for("[m]ode: merge");
  EXPECT_NE(screen.find("note = {kept in merge mode}"), std::string::npos) << screen;

  session.send("a", true);
  screen = session.wait_for("[2/3] second <- Crossref (ambiguous match)");
  EXPECT_NE(screen.find("[m]ode: merge"), std::string::npos) << screen;
  // Already written: the accepted entry is in the file while the review goes on.
  const std::string after_first = read_text(dir.bib);
  EXPECT_NE(after_first.find("Science"), std::string::npos) << after_first;
  EXPECT_EQ(after_first.find("old title"), std::string::npos);
  EXPECT_NE(after_first.find("kept in merge mode"), std::string::npos);

  EXPECT_NE(screen.find("[←/→] candidate (1/3)"), std::string::npos) << screen;
  session.send("Right");
  session.wait_for("[←/→] candidate (2/3)");
  session.send("Left");
  session.send("Left");
  session.wait_for("[←/→] candidate (3/3)");
  session.send("Up");
  session.send("S", true);
  expect_ended(session, 0);

  const std::string written = read_text(dir.bib);
  EXPECT_TRUE(written.starts_with(kTmuxDirective));
  EXPECT_NE(written.find("@article{second, title = {Something else entirely},\n"
                         "  citeforge-skip = {true},\n}"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("@article{third, title = {Skipped}, citeforge-skip = {true}}\n"),
            std::string::npos);
  EXPECT_EQ(dir.err(),
            "second: marked always-skip (citeforge-skip)\n"
            "\n1 updated, 1 skipped, 1 marked always-skip, 0 no match\n");
}

// Ctrl+C on the review screen of the first entry, and while the first
// source is still being asked: status 130, the file as it was, the terminal
// given back.
TEST(ReviewTmux, CtrlCWhileReviewingAndWhileFetching) {
  CF_NEEDS_TMUX_AND_ANSWERS();
  const std::string original = std::string(kTmuxDirective) + "@article{first, doi = {" + kTmuxDoi +
                               "}, title = {old title}}\n";
  {
    const SyncDir dir(original);
    const TmuxSession session(dir.command());
    session.wait_for("[1/1] first <- doi.org (doi match)");
    session.send("C-c");
    expect_ended(session, 130);
    EXPECT_EQ(read_text(dir.bib), original);
    EXPECT_EQ(dir.err(), "\nInterrupted; nothing written.\n");
  }
  {
    // An entry whose DOI is not in the cache: the lookup waits on a proxy
    // that never answers.
    const std::string waiting =
        std::string(kTmuxDirective) + "@article{first, doi = {10.1000/not.cached}, title = {x}}\n";
    const SyncDir dir(waiting);
    const SilentProxy proxy;
    const TmuxSession session(dir.command(proxy.url()));
    std::string screen = session.wait_for("Fetching…");
    EXPECT_NE(screen.find("[1/1] first <- doi.org\n"), std::string::npos) << screen;
    // Resizing redraws: a window too small for the panel gets one line, and
    // the panel comes back when there is room again.
    session.resize(20, 5);
    session.wait_for("terminal too small");
    session.resize(100, 30);
    session.wait_for("Fetching…");
    session.send("a", true);
    session.wait_for("No candidate to accept; this source failed.");
    session.send("C-c");
    expect_ended(session, 130);
    EXPECT_EQ(read_text(dir.bib), waiting);
    EXPECT_EQ(dir.err(), "\nInterrupted; nothing written.\n");
  }
  {
    // Killed on the review screen: the terminal is given back all the same.
    const SyncDir dir(original);
    const TmuxSession session(dir.command("http://127.0.0.1:9", true));
    session.wait_for("[1/1] first <- doi.org (doi match)");
    const int pid = std::stoi(read_text(dir.dir.path() / "pid.txt"));
    ASSERT_GT(pid, 1);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    expect_ended(session, 128 + SIGTERM);
    EXPECT_EQ(read_text(dir.bib), original);
    EXPECT_EQ(dir.err(), "");
  }
}

// A file without settings: the dialogue comes first. s leaves the file as it
// was (and the review goes on: here nothing matches); Ctrl+C ends the run;
// w writes the block with the chosen separator above the old text.
TEST(WizardTmux, SkipInterruptAndWrite) {
  CF_NEEDS_TMUX_AND_ANSWERS();
  const std::string original = "@article{k, title = {No directive here}}\n";
  {
    const SyncDir dir(original);
    const TmuxSession session(dir.command());
    (void)session.wait_for_all({"No citeforge config found in refs.bib — let's set one up",
                                "page-range separator   \"--\"", "@article{example2024,"});
    session.send("s", true);
    expect_ended(session, 0);
    EXPECT_EQ(read_text(dir.bib), original);
    EXPECT_EQ(dir.err(), "\n0 updated, 0 skipped, 0 marked always-skip, 1 no match\n");
  }
  {
    const SyncDir dir(original);
    const TmuxSession session(dir.command());
    session.wait_for("let's set one up");
    session.send("C-c");
    expect_ended(session, 130);
    EXPECT_EQ(read_text(dir.bib), original);
  }
  {
    const SyncDir dir(original);
    const TmuxSession session(dir.command());
    session.wait_for("let's set one up");
    session.send("Up");  // wraps to the last row
    session.send("Enter");
    session.wait_for("page-range separator   \"-\"");
    session.send("w", true);
    expect_ended(session, 0);
    const std::string written = read_text(dir.bib);
    EXPECT_TRUE(written.starts_with("// citeforge:\n// [lint]\n")) << written;
    EXPECT_NE(written.find("// page-range-separator = \"-\"\n"), std::string::npos) << written;
    EXPECT_TRUE(written.ends_with("\n\n" + original)) << written;
  }
}

}  // namespace
}  // namespace citeforge::sync
