/*
 * Runs the sync command in-process with a fake DOI resolver and a scripted terminal. It checks the
 * printed text, the summary on standard error, the return of the terminal, and that a failed write
 * leaves the file unchanged. Each run keeps its cache in its own temporary directory and feeds a
 * recorded CSL-JSON answer, skipping when the recordings are absent.
 */
#include "sync/sync_command.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <sstream>
#include <string>

#include "net/fake_service.hpp"
#include "sync/scripted_terminal.hpp"
#include "sync/sources/source_test_support.hpp"
#include "test_support.hpp"

namespace citeforge::sync {
namespace {

using citeforge::testing::FakeReply;
using citeforge::testing::FakeService;
using citeforge::testing::SeenRequest;
using citeforge::testing::TempDir;
using testing::kRecordedAnswers;
using testing::recorded_answer;
using testing::ScriptedTerminal;

// The script's terminal handed to the command; says when it was given back.
class LentTerminal final : public Terminal {
 public:
  // Holds references only, so the script's terminal and the flag must outlive this wrapper.
  LentTerminal(ScriptedTerminal& inner, bool& returned) : inner_(inner), returned_(returned) {}
  // Destruction is the only signal of return: the flag stays false if the command never releases
  // the terminal.
  ~LentTerminal() override { returned_ = true; }
  Size size() override { return inner_.size(); }
  Result<void> draw(const ScreenLines& lines) override { return inner_.draw(lines); }
  std::optional<KeyEvent> read_key(int timeout_ms) override { return inner_.read_key(timeout_ms); }

 private:
  ScriptedTerminal& inner_;
  bool& returned_;
};

constexpr const char* kSyncCommandDoi = "10.1126/science.169.3946.635";

// status stays -1 when the command fails; error is set instead.
struct SyncRun {
  int status = -1;
  std::optional<Error> error;
  std::string out;
  std::string err;
  bool terminal_returned = false;
};

// Points the DOI resolver at the fake service and the cache into the temporary directory, with
// empty standard input. The factory gives the command a LentTerminal around the script's terminal.
SyncRun run_sync_in_process(const SyncOptions& options, const std::string& text,
                            ScriptedTerminal& terminal, const FakeService& resolver,
                            const TempDir& dir) {
  SyncRun run;
  std::istringstream in;
  std::ostringstream out, err;
  net::OnlineSettings online;
  online.services.doi_resolver = resolver.base_url();
  online.cache_dir = dir.path() / "cache";
  Result<int> status =
      run_sync_command(options, text, ConfigLayers{}, CommandIo{in, out, err}, online,
                       [&]() -> Result<std::unique_ptr<Terminal>> {
                         return std::make_unique<LentTerminal>(terminal, run.terminal_returned);
                       });
  if (status)
    run.status = *status;
  else
    run.error = status.error();
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A directive block that limits sync to the DOI source, then one entry whose title "Old" must be
// replaced.
const std::string kSyncCommandBib =
    "// citeforge:\n// [sync]\n// sources = [\"doi\"]\n\n"
    "@article{a, doi = {" +
    std::string(kSyncCommandDoi) + "}, title = {Old}}\n";

// A resolver that answers every request with `csl`.
FakeService resolver_answering(std::string csl) {
  // The body is moved into the handler once and copied into every reply.
  return FakeService([csl = std::move(csl)](const SeenRequest&) {
    FakeReply reply;
    reply.body = csl;
    return reply;
  });
}

// Pasted text: the accepted entry replaces the old one in the printed text,
// the summary goes to standard error after the terminal is given back.
TEST(SyncCommand, PrintsPastedTextWithAcceptedUpdates) {
  const std::optional<std::string> csl = recorded_answer(
      "doi-csl-json", "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  if (!csl) GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers;
  const FakeService resolver = resolver_answering(*csl);
  TempDir dir;
  // Pressing a when "(doi match)" is on screen accepts the update.
  ScriptedTerminal terminal({{"(doi match)", {.kind = KeyEvent::Kind::Char, .ch = U'a'}}});
  const SyncRun run = run_sync_in_process({}, kSyncCommandBib, terminal, resolver, dir);
  ASSERT_EQ(run.status, 0) << (run.error ? run.error->message : "");
  EXPECT_TRUE(run.terminal_returned);
  EXPECT_TRUE(run.out.starts_with("// citeforge:\n")) << run.out;
  EXPECT_EQ(run.out.find("{Old}"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("@article{a,\n"), std::string::npos) << run.out;
  // The summary starts with a newline and counts the one accepted entry as updated.
  EXPECT_EQ(run.err, "\n1 updated, 0 skipped, 0 marked always-skip, 0 no match\n");
}

// A file that cannot be written: the error ends the run, the terminal is
// given back first, and the file is as it was.
TEST(SyncCommand, WriteFailureEndsTheRunAndKeepsTheFile) {
  const std::optional<std::string> csl = recorded_answer(
      "doi-csl-json", "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  if (!csl) GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers;
  const FakeService resolver = resolver_answering(*csl);
  TempDir dir;
  const std::filesystem::path bib = dir.path() / "refs.bib";
  write_text(bib, kSyncCommandBib);
  ScriptedTerminal terminal({{"(doi match)", {.kind = KeyEvent::Kind::Char, .ch = U'a'}}});
  SyncRun run;
  {
    // Fault injection is active only inside this block, so the later read of bib is unaffected.
    const citeforge::testing::TempFileFaults full_disk(ENOSPC, true);
    run = run_sync_in_process({.input_file = bib, .quiet = false}, kSyncCommandBib, terminal,
                              resolver, dir);
  }
  ASSERT_TRUE(run.error.has_value());
  const std::string report = render_error_report(*run.error);
  EXPECT_NE(report.find("No space left on device"), std::string::npos) << report;
  EXPECT_TRUE(run.terminal_returned);
  // The file still holds exactly the input text, so nothing of the failed write reached it.
  EXPECT_EQ(read_text(bib), kSyncCommandBib);
}

}  // namespace
}  // namespace citeforge::sync
