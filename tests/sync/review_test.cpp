#include "sync/review.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
using testing::screen_text;
using testing::ScriptedTerminal;

// The gutter holds the digits of the largest number a line could get; the
// numbers of each side advance with that side's lines only.
TEST(ReviewDiff, NumbersLinesOfEachSideInADimGutter) {
  const struct {
    std::size_t first, old_lines, new_lines;
    int width;
  } widths[] = {{98, 3, 5, 3}, {1, 3, 5, 1}, {5, 4, 2, 1}, {9, 0, 0, 2}, {99, 0, 1, 3}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.first);
    EXPECT_EQ(gutter_width(w.first, w.old_lines, w.new_lines), w.width);
  }

  const std::vector<StyledLine> lines = diff_lines(
      "@a{k,\n  title = {Old},\n}", "@a{k,\n  title = {New},\n  year = {2020},\n}\n", 98);
  std::vector<std::string> texts;
  for (const StyledLine& line : lines) texts.push_back(line_text(line));
  EXPECT_EQ(texts, (std::vector<std::string>{" 98   @a{k,", " 99 -   title = {Old},",
                                             " 99 +   title = {New},", "100 +   year = {2020},",
                                             "100   }"}));
  EXPECT_EQ(lines[0][0].style, (Style{.dim = true}));
  EXPECT_EQ(lines[1].back().style.color, Color::Red);
  EXPECT_EQ(lines[2].back().style.color, Color::Green);
  EXPECT_EQ(lines[4].back().style.color, Color::Default);
  EXPECT_TRUE(diff_lines("", "", 1).empty());

  // An entry of 2,000 lines with one line changed: every other line is kept
  // as unchanged, the gutter has room for the last number.
  std::string big = "@misc{big,\n";
  for (int i = 0; i < 1998; ++i) big += "  note = {line " + std::to_string(i) + "},\n";
  big += "}";
  std::string changed = big;
  changed.replace(changed.find("{line 1000}"), 11, "{line one thousand}");
  const std::vector<StyledLine> big_diff = diff_lines(big, changed, 9000);
  ASSERT_EQ(big_diff.size(), 2001u);
  EXPECT_EQ(line_text(big_diff[1001]), "10001 -   note = {line 1000},");
  EXPECT_EQ(line_text(big_diff[1002]), "10001 +   note = {line one thousand},");
  EXPECT_EQ(line_text(big_diff[2000]), "10999   }");
  EXPECT_EQ(text_lines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
}

ReviewFrame sample_frame() {
  ReviewFrame frame;
  frame.title = review_title(1, 2, "smith2020", SyncSource::Crossref, MatchKind::DoiMatch, false);
  frame.body = diff_lines("@a{k,\n}", "@a{k,\n  x = {1},\n}", 1);
  frame.pos = 1;
  frame.count = 2;
  frame.can_accept = true;
  frame.can_next = frame.can_prev = true;
  return frame;
}

// The panel takes 80% x 88% of the terminal, centred: title, bordered body,
// the five actions, the status line; every row fits the terminal.
TEST(ReviewLayout, PlacesThePanelAndItsParts) {
  const ReviewFrame frame = sample_frame();
  const ScreenLines screen = layout_review(frame, {100, 50});
  ASSERT_EQ(screen.size(), 50u);
  for (const StyledLine& line : screen) EXPECT_LE(line_width(line), 100);
  // 44 rows from row 3, 80 columns from column 10.
  EXPECT_TRUE(screen[2].empty());
  EXPECT_EQ(line_text(screen[3]), std::string(10, ' ') + "[1/2] smith2020 <- Crossref (doi match)");
  EXPECT_TRUE(line_text(screen[4]).starts_with(std::string(10, ' ') + "┌─"));
  EXPECT_EQ(line_text(screen[5]), std::string(10, ' ') + "│1   @a{k," + std::string(69, ' ') + "│");
  const std::string text = screen_text(screen);
  EXPECT_NE(text.find("┌ Actions ─"), std::string::npos);
  for (const char* action :
       {"[a]ccept", "[←/→] candidate (1/2)", "[s]kip now", "[S]kip forever", "[m]ode: override"}) {
    EXPECT_NE(text.find(action), std::string::npos) << action;
  }
  EXPECT_EQ(line_text(screen[46]),
            std::string(10, ' ') + "↑/↓ or j/k scroll · ←/→ candidate · Ctrl+C to stop reviewing");
  EXPECT_TRUE(screen[47].empty());

  // The title spans and their colours.
  const StyledLine& title = frame.title;
  EXPECT_EQ(title[0].style, (Style{.bold = true}));
  EXPECT_EQ(title[4].style.color, Color::Blue);
  EXPECT_EQ(title[6].style.color, Color::Cyan);
  EXPECT_EQ(title[8].style.color, Color::Green);
  const StyledLine retracted =
      review_title(3, 9, "k", SyncSource::OpenAlex, MatchKind::TitleMatch, true);
  EXPECT_EQ(line_text(retracted), "[3/9] k <- OpenAlex (title match) [RETRACTED]");
  EXPECT_EQ(retracted[8].style.color, Color::Yellow);
  EXPECT_EQ(retracted.back().style, (Style{.color = Color::Red, .bold = true}));
}

// A retracted candidate's body border is red; disabled actions are dim; a
// message replaces the hint in red; scrolling moves the body.
TEST(ReviewLayout, ShowsStateInColoursAndScroll) {
  ReviewFrame frame = sample_frame();
  frame.retracted = true;
  frame.can_accept = false;
  frame.can_next = frame.can_prev = false;
  frame.count = 1;
  frame.message = std::string(kNoOtherToRotate);
  frame.scroll = 1;
  const ScreenLines screen = layout_review(frame, {60, 30});
  const std::string text = screen_text(screen);
  bool red_border = false, dim_accept = false, dim_candidate = false, red_message = false;
  for (const StyledLine& line : screen) {
    for (const StyledSpan& span : line) {
      if (span.text.starts_with("┌─") && span.style.color == Color::Red) red_border = true;
      if (span.text == "[a]ccept") dim_accept = span.style.dim;
      if (span.text == "[←/→] candidate") dim_candidate = span.style.dim;
      if (span.text == kNoOtherToRotate) red_message = span.style.color == Color::Red;
    }
  }
  EXPECT_TRUE(red_border && dim_accept && dim_candidate && red_message) << text;
  // Scrolled by one: the first body row is the second diff line.
  EXPECT_EQ(text.find("1   @a{k,"), std::string::npos);
  EXPECT_NE(text.find("2 +   x = {1},"), std::string::npos);
}

// Too small a window gets one line instead of a broken panel; text in any
// script is cut to the panel by display width.
TEST(ReviewLayout, SmallWindowsAndWideText) {
  const ScreenLines tiny = layout_review(sample_frame(), {20, 5});
  ASSERT_EQ(tiny.size(), 5u);
  EXPECT_EQ(line_text(tiny[0]), "terminal too small (");
  for (std::size_t i = 1; i < tiny.size(); ++i) EXPECT_TRUE(tiny[i].empty());

  ReviewFrame frame = sample_frame();
  const std::string scripts[] = {"東京大学の研究者による長いタイトルの論文です東京大学の研究者",
                                 "دراسة حول التعلم الآلي في معالجة اللغة العربية الطبيعية",
                                 "e\u0301e\u0301e\u0301 Ångström naïve résumé"};
  for (const std::string& text : scripts) {
    SCOPED_TRACE(text);
    frame.title = {{text + text, {}}};
    frame.body = diff_lines("title = {x}", "title = {" + text + text + "}", 1);
    for (const int width : {30, 41, 80}) {
      const ScreenLines screen = layout_review(frame, {width, 24});
      for (const StyledLine& line : screen) EXPECT_LE(line_width(line), width);
      // The body's right border stays in its column.
      const int left = (width - width * 80 / 100) / 2;
      for (int row = 3; row < 6; ++row) {
        EXPECT_EQ(line_width(screen[static_cast<std::size_t>(row)]), left + width * 80 / 100);
      }
    }
  }
  EXPECT_EQ(text_width("東京"), 4);
  EXPECT_EQ(text_width("e\u0301"), 1);
  EXPECT_EQ(fit_width("東京", 3), "東");
}

// The key table: each key's action, message and scroll.
TEST(ReviewKeys, FollowTheTable) {
  const auto ch = [](char32_t c) { return KeyEvent{.kind = KeyEvent::Kind::Char, .ch = c}; };
  const KeyEvent right{.kind = KeyEvent::Kind::Right}, left{.kind = KeyEvent::Kind::Left};
  const KeyEvent ctrl_c{.kind = KeyEvent::Kind::CtrlC};
  struct KeyCase {
    KeyEvent key;
    bool allowed;  // can_accept, can_next and can_prev
    std::optional<ReviewAction> action;
    std::optional<std::string_view> message;
  };
  const KeyCase cases[] = {
      {ch(U'a'), true, ReviewAction::Accept, std::nullopt},
      {ch(U'A'), true, ReviewAction::Accept, std::nullopt},
      {ch(U'a'), false, std::nullopt, kNothingToAccept},
      {ch(U's'), false, ReviewAction::SkipNow, std::nullopt},
      {ch(U'S'), false, ReviewAction::SkipForever, std::nullopt},
      {ch(U'm'), false, ReviewAction::ToggleMode, std::nullopt},
      {ch(U'M'), false, ReviewAction::ToggleMode, std::nullopt},
      {right, true, ReviewAction::NextSource, std::nullopt},
      {right, false, std::nullopt, kNoOtherToRotate},
      {left, true, ReviewAction::PrevSource, std::nullopt},
      {left, false, std::nullopt, kNoOtherToRotate},
      {ctrl_c, false, ReviewAction::Interrupt, std::nullopt},
      {ch(U'c'), true, std::nullopt, std::nullopt},
      {ch(U'J'), true, std::nullopt, std::nullopt},
      {KeyEvent{.kind = KeyEvent::Kind::Enter}, true, std::nullopt, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.key.kind)) + " " +
                 std::to_string(static_cast<std::uint32_t>(c.key.ch)));
    ReviewFrame frame;
    frame.can_accept = frame.can_next = frame.can_prev = c.allowed;
    frame.message = "old";
    EXPECT_EQ(review_key(frame, c.key), c.action);
    EXPECT_EQ(frame.message, c.message ? std::optional<std::string>(*c.message) : std::nullopt);
  }
  ReviewFrame frame;
  frame.message = "kept";
  EXPECT_EQ(review_key(frame, {.kind = KeyEvent::Kind::Resize}), std::nullopt);
  EXPECT_EQ(frame.message, "kept");  // a resize is not a key press
  (void)review_key(frame, ch(U'k'));
  EXPECT_EQ(frame.scroll, 0);
  (void)review_key(frame, ch(U'j'));
  (void)review_key(frame, {.kind = KeyEvent::Kind::Down});
  EXPECT_EQ(frame.scroll, 2);
  (void)review_key(frame, {.kind = KeyEvent::Kind::Up});
  EXPECT_EQ(frame.scroll, 1);
  frame.scroll = 65535;
  (void)review_key(frame, ch(U'j'));
  EXPECT_EQ(frame.scroll, 65535);
}

KeyEvent key_char(char32_t c) { return {.kind = KeyEvent::Kind::Char, .ch = c}; }
const KeyEvent kRight{.kind = KeyEvent::Kind::Right};
const KeyEvent kLeft{.kind = KeyEvent::Kind::Left};

// Fake services by path prefix; anything else is 404.
std::unique_ptr<FakeService> answering_by_prefix(
    std::vector<std::pair<std::string, std::string>> replies) {
  return std::make_unique<FakeService>([replies = std::move(replies)](const SeenRequest& req) {
    for (const auto& [prefix, body] : replies) {
      if (req.target.starts_with(prefix)) {
        FakeReply reply;
        reply.body = body;
        return reply;
      }
    }
    FakeReply missing;
    missing.status = 404;
    return missing;
  });
}

// A file under review with its services: Crossref and OpenAlex fakes, the
// resolver answering nothing.
struct ReviewSetup {
  std::unique_ptr<FakeService> crossref;
  std::unique_ptr<FakeService> openalex;
  std::unique_ptr<FakeService> resolver = answering_by_prefix({});
  TempDir dir;
  std::shared_ptr<const SyncBibliography> file;

  ReviewSetup(std::string bib, std::unique_ptr<FakeService> crossref_service,
              std::unique_ptr<FakeService> openalex_service)
      : crossref(std::move(crossref_service)), openalex(std::move(openalex_service)) {
    Result<std::shared_ptr<const SyncBibliography>> loaded =
        load_sync_bibliography(std::move(bib), Dialect::BibTeX, ConfigLayers{});
    EXPECT_TRUE(loaded.has_value()) << loaded.error().message;
    if (loaded) file = *loaded;
  }
  ReviewRun run(Terminal& terminal) const {
    net::OnlineSettings settings;
    settings.services.crossref = crossref->base_url();
    settings.services.openalex = openalex->base_url();
    settings.services.doi_resolver = resolver->base_url();
    settings.services.dblp = resolver->base_url();
    settings.services.pubmed = resolver->base_url();
    settings.cache_dir = dir.path() / "cache";
    settings.wait = [](std::chrono::seconds) {};
    Result<net::OnlineClient> client = net::open_online_client(settings);
    EXPECT_TRUE(client.has_value());
    return ReviewRun{file, *client, terminal, SyncMode::Override};
  }
};

constexpr const char* kTwoSources =
    "// citeforge:\n// [sync]\n// sources = [\"crossref\", \"openalex\"]\n\n";

// Crossref's three uncertain candidates: the first shown as 1/3, Right and
// Left rotate through them (Left from the first shows the last), and
// accepting takes the one shown. OpenAlex, asked in the background, finds
// nothing.
TEST(ReviewEntry, RotatesThroughAnAmbiguousList) {
  const std::optional<std::string> works =
      recorded_answer("crossref", "works-query-global-state-orcid-rows3.json");
  if (!works) GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers;
  ReviewSetup setup(std::string(kTwoSources) + "@article{k, title = {Something else entirely}}\n",
                    answering_by_prefix({{"/works", *works}}), answering_by_prefix({}));
  ScriptedTerminal terminal({{"(1/3)", kRight},
                             {"(2/3)", kRight},
                             {"(3/3)", kLeft},
                             {"(2/3)", kLeft},
                             {"(1/3)", kLeft},
                             {"(3/3)", key_char(U'a')}});
  ReviewRun run = setup.run(terminal);
  Result<ReviewOutcome> outcome = review_entry(run, 0);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_TRUE(terminal.done()) << terminal.last();
  EXPECT_EQ(outcome->kind, ReviewOutcome::Kind::Updated);
  EXPECT_EQ(outcome->source, SyncSource::Crossref);
  EXPECT_TRUE(outcome->text.starts_with("@article{k,")) << outcome->text;
  EXPECT_TRUE(terminal.ever_showed("[1/1] k <- Crossref (ambiguous match)"));
  EXPECT_TRUE(terminal.ever_showed("[1/1] k <- Crossref\n"));  // the fetching screen
  EXPECT_TRUE(terminal.ever_showed("Fetching… "));
}

// One candidate from the first source and nothing from the later one: Right
// waits, then shows the same candidate with "No other matching source
// found."; after that both arrows refuse. The mode toggled here is the run's
// mode afterwards.
TEST(ReviewEntry, LaterSourcesFindingNothingAndTheModeCarried) {
  const std::optional<std::string> works =
      recorded_answer("crossref", "works-query-global-state-orcid-rows3.json");
  if (!works) GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers;
  // OpenAlex first (by the DOI that Crossref's single match gives), then Crossref.
  const std::optional<std::string> by_doi =
      recorded_answer("openalex", "work-by-doi-conference-paper-10.1145_3448016.3452841.json");
  ASSERT_TRUE(by_doi);
  ReviewSetup setup(
      "// citeforge:\n// [sync]\n// sources = [\"openalex\", \"dblp\"]\n\n"
      "@inproceedings{vqf, doi = {10.1145/3448016.3452841}, title = {Vector quotient filters}}\n",
      answering_by_prefix({}),
      answering_by_prefix({{"/works", R"({"results": [)" + *by_doi + "]}"}}));
  ScriptedTerminal terminal({{"(doi match)", key_char(U'm')},
                             {"[m]ode: merge", kRight},
                             {std::string(kNoOtherFound), kRight},
                             {std::string(kNoOtherToRotate), kLeft},
                             {std::string(kNoOtherToRotate), key_char(U'S')}});
  ReviewRun run = setup.run(terminal);
  Result<ReviewOutcome> outcome = review_entry(run, 0);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_TRUE(terminal.done()) << terminal.last();
  EXPECT_EQ(outcome->kind, ReviewOutcome::Kind::SkippedAlways);
  EXPECT_EQ(run.mode, SyncMode::Merge);
  EXPECT_TRUE(terminal.ever_showed("[1/1] vqf <- OpenAlex (doi match)"));
}

// No source finds anything: no match, without a key. Ctrl+C while a source
// is being asked ends the review; "a" there only says there is nothing to
// accept.
TEST(ReviewEntry, NoMatchAndInterruptWhileFetching) {
  {
    ReviewSetup setup(std::string(kTwoSources) + "@article{k, title = {Nothing known}}\n",
                      answering_by_prefix({}), answering_by_prefix({}));
    ScriptedTerminal terminal({});
    ReviewRun run = setup.run(terminal);
    Result<ReviewOutcome> outcome = review_entry(run, 0);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, ReviewOutcome::Kind::NoMatch);
  }
  auto slow = std::make_unique<FakeService>([](const SeenRequest&) {
    FakeReply reply;
    reply.status = 404;
    reply.delay = std::chrono::milliseconds(1500);
    return reply;
  });
  ReviewSetup setup(std::string(kTwoSources) + "@article{k, title = {Nothing known}}\n",
                    std::move(slow), answering_by_prefix({}));
  ScriptedTerminal terminal({{"Fetching", key_char(U'a')},
                             {std::string(kNothingToAccept), key_char(U'm')},
                             {"[m]ode: merge", KeyEvent{.kind = KeyEvent::Kind::CtrlC}}});
  ReviewRun run = setup.run(terminal);
  const auto start = std::chrono::steady_clock::now();
  Result<ReviewOutcome> outcome = review_entry(run, 0);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().kind, Error::Kind::Interrupted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  EXPECT_EQ(run.mode, SyncMode::Merge);
}

// Reviewing an entry warms the cache for the next one: once those lookups
// have finished, the next entry's review asks no service at all.
TEST(ReviewEntry, PrefetchAnswersTheNextEntryFromTheCache) {
  const std::optional<std::string> works =
      recorded_answer("crossref", "works-query-global-state-orcid-rows3.json");
  if (!works) GTEST_SKIP() << "recorded answers not found in " << kRecordedAnswers;
  ReviewSetup setup(
      "// citeforge:\n// [sync]\n// sources = [\"crossref\"]\n\n"
      "@article{a, title = {Something else entirely}}\n"
      "@article{b, title = {Another thing entirely}}\n",
      answering_by_prefix({{"/works", *works}}), answering_by_prefix({}));
  ScriptedTerminal first({{"[1/2] a <- Crossref (", key_char(U's')}});
  ReviewRun run = setup.run(first);
  ASSERT_TRUE(review_entry(run, 0).has_value());
  // Both answers stored: the entry's own and the prefetched one.
  const auto stored = [&] {
    std::size_t files = 0;
    const std::filesystem::path cache = setup.dir.path() / "cache";
    if (!std::filesystem::exists(cache)) return files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(cache)) {
      // Whole answers only: a file being written has a temporary name.
      const std::string name = item.path().filename().string();
      if (item.is_regular_file() && name.find('.') == std::string::npos) ++files;
    }
    return files;
  };
  for (int i = 0; i < 1000 && stored() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(stored(), 2u);
  ASSERT_EQ(setup.crossref->request_count(), 2u);

  ScriptedTerminal second({{"[2/2] b <- Crossref (", key_char(U's')}});
  ReviewRun next = setup.run(second);
  ASSERT_TRUE(review_entry(next, 1).has_value());
  EXPECT_EQ(setup.crossref->request_count(), 2u) << [&] {
    std::string targets;
    for (const SeenRequest& seen : setup.crossref->requests()) targets += seen.target + "\n";
    return targets;
  }();
}

}  // namespace
}  // namespace citeforge::sync
