/*
 * Runs the interactive review of one entry, drawing full screens from a ReviewFrame. Each source
 * lookup runs on a detached thread and posts its answer to a shared LookupBoard. `wait_for_lookup`
 * shows a spinner while polling both the keyboard and the board. The first source with candidates
 * is shown as a line diff between the entry's text and the merged text. The remaining sources keep
 * fetching in the background so that → can add their candidates. `prompt_loop` redraws and turns
 * keys into actions through `review_key`. The merge mode lives in the ReviewRun, so a toggle
 * carries over to later screens and entries.
 */
#include "sync/review.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <dtl/dtl.hpp>
#include <mutex>
#include <thread>
#include <utility>

#include "io/bib_reader.hpp"
#include "sync/sources/title_match.hpp"

namespace citeforge::sync {

// Splits on "\n" and drops one trailing "\r". A final newline adds no empty line, and empty text
// gives no lines. For example, "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Returns the number of digits in the largest line number shown. With first_line 98, 3 current and
// 5 proposed lines, last is 103, so the width is 3.
int gutter_width(std::size_t first_line, std::size_t current_lines, std::size_t proposed_lines) {
  std::size_t last = first_line + std::max(current_lines, proposed_lines);
  if (current_lines == 0 && proposed_lines == 0) ++last;
  return static_cast<int>(fmt::formatted_size("{}", last));
}

std::vector<StyledLine> diff_lines(std::string_view current, std::string_view proposed,
                                   std::size_t first_line) {
  const std::vector<std::string> old_lines = text_lines(current);
  const std::vector<std::string> new_lines = text_lines(proposed);
  const int width = gutter_width(first_line, old_lines.size(), new_lines.size());
  const Style dim{.dim = true};
  const auto number = [&](std::size_t n) {
    return StyledSpan{fmt::format("{:>{}}", n, width), dim};
  };

  dtl::Diff<std::string, std::vector<std::string>> diff(old_lines, new_lines);
  diff.compose();
  std::vector<StyledLine> out;
  // The two sides are numbered apart: a deletion advances only the old number and an addition only
  // the new one. Each line therefore shows its number in its own version.
  std::size_t old_number = first_line;
  std::size_t new_number = first_line;
  // Within a run of changed lines the removed ones come first, then the
  // added ones, whatever order the diff reports them in.
  std::vector<StyledLine> added;
  const auto flush_added = [&] {
    for (StyledLine& line : added) out.push_back(std::move(line));
    added.clear();
  };
  for (const auto& [line, info] : diff.getSes().getSequence()) {
    switch (info.type) {
      case dtl::SES_COMMON:
        flush_added();
        // A common line ends a changed run, so the additions held back for that run are emitted
        // first.
        out.push_back({number(old_number), {"   " + line, {}}});
        ++old_number;
        ++new_number;
        break;
      case dtl::SES_DELETE:
        out.push_back({number(old_number), {" ", {}}, {"- " + line, {.color = Color::Red}}});
        ++old_number;
        break;
      case dtl::SES_ADD:
        added.push_back({number(new_number), {" ", {}}, {"+ " + line, {.color = Color::Green}}});
        ++new_number;
        break;
      default:
        break;
    }
  }
  flush_added();
  return out;
}

StyledLine review_title(std::size_t position, std::size_t total, std::string_view key,
                        SyncSource source, std::optional<MatchKind> match, bool retracted) {
  const Style bold{.bold = true};
  StyledLine title{{fmt::format("[{}/{}]", position, total), bold},
                   {" ", {}},
                   {std::string(key), bold},
                   {" ", {}},
                   {"<-", {.color = Color::Blue}},
                   {" ", {}},
                   {std::string(source_display_name(source)), {.color = Color::Cyan}}};
  if (match) {
    // Only a DOI match is shown in green; every other match kind is yellow. While a lookup is
    // still running the match is absent and nothing is shown.
    const Color color = *match == MatchKind::DoiMatch ? Color::Green : Color::Yellow;
    title.push_back({" ", {}});
    title.push_back({fmt::format("({})", match_kind_label(*match)), {.color = color}});
  }
  if (retracted) {
    title.push_back({" ", {}});
    title.push_back({"[RETRACTED]", {.color = Color::Red, .bold = true}});
  }
  return title;
}

StyledLine fetching_line(std::size_t ticks) {
  static constexpr std::string_view kSpinner[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  return {{"Fetching… " + std::string(kSpinner[ticks % std::size(kSpinner)]), {}}};
}

namespace {

// A box row: the left border, `content` cut or padded to `inner` columns, the
// right border.
StyledLine boxed_row(const StyledLine& content, int inner, Style border) {
  StyledLine row{{"│", border}};
  StyledLine clipped = clip_line(content, inner);
  const int pad = inner - line_width(clipped);
  for (StyledSpan& span : clipped) row.push_back(std::move(span));
  if (pad > 0) row.push_back({std::string(static_cast<std::size_t>(pad), ' '), {}});
  row.push_back({"│", border});
  return row;
}

// "┌ title ───┐" (or without a title) over `inner` columns.
StyledLine box_top(std::string_view title, int inner, Style border) {
  std::string line = "┌";
  const std::string_view shown = fit_width(title, inner);
  line += shown;
  // The dash fill is counted from the title's display width, not from its byte length.
  for (int i = text_width(shown); i < inner; ++i) line += "─";
  line += "┐";
  return {{std::move(line), border}};
}

StyledLine box_bottom(int inner, Style border) {
  std::string line = "└";
  for (int i = 0; i < inner; ++i) line += "─";
  line += "┘";
  return {{std::move(line), border}};
}

constexpr int kActionsRows = 7;
constexpr int kMinimumPanelWidth = 24;

}  // namespace

// Lays out a centred panel 80% of the width and 88% of the height. Rows go in this order: the
// title, the body box, a 7-row actions box (five actions plus two borders) and one message row.
// For a 100x40 terminal: width 80, height 35, body_rows 26, inner 78, left 10, top 2.
ScreenLines layout_review(const ReviewFrame& frame, Size size) {
  ScreenLines screen(static_cast<std::size_t>(std::max(size.height, 0)));
  const int width = size.width * 80 / 100;
  const int height = size.height * 88 / 100;
  const int body_rows = height - 1 - kActionsRows - 1;  // with its two borders
  // When the panel cannot fit, only an error on the first row is drawn. A zero-height screen gets
  // nothing at all.
  if (width < kMinimumPanelWidth || body_rows < 3) {
    if (!screen.empty()) {
      screen[0] = clip_line({{fmt::format("terminal too small ({}x{})", size.width, size.height),
                              {.color = Color::Red}}},
                            size.width);
    }
    return screen;
  }
  const int left = (size.width - width) / 2;
  const int top = (size.height - height) / 2;
  const int inner = width - 2;
  const StyledSpan margin{std::string(static_cast<std::size_t>(left), ' '), {}};
  int row = top;
  const auto put = [&](StyledLine line) {
    line.insert(line.begin(), margin);
    screen[static_cast<std::size_t>(row++)] = std::move(line);
  };

  put(clip_line(frame.title, width));

  const Style body_border{.color = frame.retracted ? Color::Red : Color::Default};
  put(box_top("", inner, body_border));
  // Content rows start at `frame.scroll`. Scrolling past the end of the body shows blank rows.
  for (int i = 0; i < body_rows - 2; ++i) {
    const std::size_t index = std::size_t{frame.scroll} + static_cast<std::size_t>(i);
    put(boxed_row(index < frame.body.size() ? frame.body[index] : StyledLine{}, inner,
                  body_border));
  }
  put(box_bottom(inner, body_border));

  const Style dim{.dim = true};
  const Style plain{};
  // The position is shown only when there are two or more candidates to rotate through.
  const std::string candidate = frame.count >= 2
                                    ? fmt::format("[←/→] candidate ({}/{})", frame.pos, frame.count)
                                    : std::string("[←/→] candidate");
  const StyledLine actions[] = {
      {{"[a]ccept", frame.can_accept ? plain : dim}},
      {{candidate, frame.can_next || frame.can_prev ? plain : dim}},
      {{"[s]kip now", plain}},
      {{"[S]kip forever", plain}},
      {{fmt::format("[m]ode: {}", frame.mode == SyncMode::Merge ? "merge" : "override"), plain}},
  };
  put(box_top(" Actions ", inner, plain));
  for (const StyledLine& action : actions) put(boxed_row(action, inner, plain));
  put(box_bottom(inner, plain));

  if (frame.message) {
    put(clip_line({{*frame.message, {.color = Color::Red}}}, width));
  } else {
    put(clip_line({{"↑/↓ or j/k scroll · ←/→ candidate · Ctrl+C to stop reviewing", dim}}, width));
  }
  return screen;
}

std::optional<ReviewAction> review_key(ReviewFrame& frame, const KeyEvent& key) {
  // A resize returns before the message is cleared, so the message survives the redraw. Every
  // other key clears it, and a refusal sets a new one.
  if (key.kind == KeyEvent::Kind::Resize) return std::nullopt;
  frame.message.reset();
  const auto refuse = [&](std::string_view message) {
    frame.message = std::string(message);
    return std::nullopt;
  };
  switch (key.kind) {
    case KeyEvent::Kind::CtrlC:
      return ReviewAction::Interrupt;
    case KeyEvent::Kind::Right:
      if (frame.can_next) return ReviewAction::NextSource;
      return refuse(kNoOtherToRotate);
    case KeyEvent::Kind::Left:
      if (frame.can_prev) return ReviewAction::PrevSource;
      return refuse(kNoOtherToRotate);
    case KeyEvent::Kind::Up:
      if (frame.scroll > 0) --frame.scroll;
      return std::nullopt;
    case KeyEvent::Kind::Down:
      if (frame.scroll < 65535) ++frame.scroll;
      return std::nullopt;
    case KeyEvent::Kind::Char:
      break;
    default:
      return std::nullopt;
  }
  switch (key.ch) {
    case U'a':
    case U'A':
      if (frame.can_accept) return ReviewAction::Accept;
      return refuse(kNothingToAccept);
    case U's':
      return ReviewAction::SkipNow;
    case U'S':
      return ReviewAction::SkipForever;
    case U'm':
    case U'M':
      return ReviewAction::ToggleMode;
    case U'k':
      // j and k re-enter as Down and Up, so they follow the same scroll limits.
      return review_key(frame, {.kind = KeyEvent::Kind::Up});
    case U'j':
      return review_key(frame, {.kind = KeyEvent::Kind::Down});
    default:
      return std::nullopt;
  }
}

// Any key that yields no action (a scroll, a refusal or a resize) leads to a full redraw at the
// current size. A read that returns no key loops back the same way.
Result<ReviewAction> prompt_loop(ReviewFrame& frame, Terminal& terminal) {
  for (;;) {
    if (Result<void> drawn = terminal.draw(layout_review(frame, terminal.size())); !drawn) {
      return std::unexpected(std::move(drawn.error()));
    }
    const std::optional<KeyEvent> key = terminal.read_key(-1);
    if (!key) continue;
    if (std::optional<ReviewAction> action = review_key(frame, *key)) return *action;
  }
}

namespace {

// Lookups of one entry running on threads of their own; the review collects
// their answers in the order they finish. Abandoned lookups run to their
// end and only fill the cache.
struct LookupBoard {
  // The board is held by shared_ptr, so detached threads can post to it after the review has moved
  // on. `running` counts lookups that have started but not yet posted.
  struct Finished {
    SyncSource source;
    Result<CandidateList> candidates;
  };
  std::mutex mutex;
  std::deque<Finished> finished;
  std::size_t running = 0;

  // Returns true while an answer may still arrive or is already waiting to be taken.
  [[nodiscard]] bool has_untaken() {
    const std::lock_guard lock(mutex);
    return running > 0 || !finished.empty();
  }
  [[nodiscard]] std::optional<Finished> take() {
    const std::lock_guard lock(mutex);
    if (finished.empty()) return std::nullopt;
    Finished f = std::move(finished.front());
    finished.pop_front();
    return f;
  }
};

// `running` is raised before the thread exists, so `has_untaken` never sees a lookup that has
// started but is not yet counted.
void start_lookup(const std::shared_ptr<LookupBoard>& board, const ReviewRun& run,
                  std::size_t index, SyncSource source) {
  {
    const std::lock_guard lock(board->mutex);
    ++board->running;
  }
  // The thread holds its own copies of the board and file handles, so a detached lookup can
  // outlive the review that started it.
  std::thread([board, file = run.file, client = run.client, index, source] {
    Result<CandidateList> candidates =
        fetch_candidates(source, file->resolved.entries[index], client, file->config.sync);
    const std::lock_guard lock(board->mutex);
    // The count is lowered and the answer pushed under one lock, so no observer sees the lookup
    // gone before its answer is there.
    --board->running;
    board->finished.push_back({source, std::move(candidates)});
  }).detach();
}

struct ReviewItem {
  SyncSource source;
  MatchKind match;
  MetadataRecord record;
};

// The spinner advances every 80 ms. Keys and the board are polled at most 20 ms apart within each
// tick.
constexpr auto kSpinnerTick = std::chrono::milliseconds(80);
constexpr int kBoardPollMs = 20;

// What ended a wait on the fetching screen: a finished lookup, or a key that
// ends the entry (SkipNow, SkipForever, Interrupt).
struct WaitEnd {
  std::optional<LookupBoard::Finished> finished;
  std::optional<ReviewAction> action;
};

// Shows the fetching screen under `title` until `board` has a finished
// lookup; keys are handled with nothing to accept or rotate to.
Result<WaitEnd> wait_for_lookup(LookupBoard& board, const StyledLine& title, ReviewRun& run,
                                std::optional<std::string>& message) {
  // Each round does three things: take a waiting answer, otherwise draw the spinner frame, then
  // read keys until the next tick. The frame is built fresh with `can_accept`, `can_next` and
  // `can_prev` false, so a, ← and → are refused.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (std::optional<LookupBoard::Finished> finished = board.take()) {
      return WaitEnd{std::move(finished), std::nullopt};
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ticks = static_cast<std::size_t>(elapsed / kSpinnerTick);
    ReviewFrame frame;
    frame.title = title;
    frame.body = {fetching_line(ticks)};
    frame.mode = run.mode;
    frame.message = message;
    if (Result<void> drawn = run.terminal.draw(layout_review(frame, run.terminal.size())); !drawn) {
      return std::unexpected(std::move(drawn.error()));
    }
    const auto next_tick = start + (ticks + 1) * kSpinnerTick;
    while (std::chrono::steady_clock::now() < next_tick) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          next_tick - std::chrono::steady_clock::now());
      // The wait is clamped to between 1 and 20 ms, so it is never zero and the board is checked
      // often.
      const int wait = static_cast<int>(std::clamp<std::int64_t>(left.count(), 1, kBoardPollMs));
      const std::optional<KeyEvent> key = run.terminal.read_key(wait);
      if (key) {
        const std::optional<ReviewAction> action = review_key(frame, *key);
        // The message is copied out so it survives the per-tick redraws and reaches the next
        // screen through the caller.
        message = frame.message;
        if (action == ReviewAction::ToggleMode) {
          run.mode = run.mode == SyncMode::Merge ? SyncMode::Override : SyncMode::Merge;
        } else if (action) {
          return WaitEnd{std::nullopt, action};
        }
        // Any key ends the inner wait, so its effect shows without waiting for the tick.
        break;  // redraw at once: the mode or a message changed
      }
      // This only leaves the inner loop; the answer itself is taken by `take` at the top of the
      // outer loop.
      if (board.has_untaken()) {
        const std::lock_guard lock(board.mutex);
        if (!board.finished.empty()) break;
      }
    }
  }
}

// Called only with SkipNow or SkipForever; only SkipForever gives SkippedAlways.
ReviewOutcome outcome_of_key(ReviewAction action) {
  ReviewOutcome outcome;
  outcome.kind = action == ReviewAction::SkipForever ? ReviewOutcome::Kind::SkippedAlways
                                                     : ReviewOutcome::Kind::Skipped;
  return outcome;
}

}  // namespace

Result<ReviewOutcome> review_entry(ReviewRun& run, std::size_t index) {
  const SyncBibliography& file = *run.file;
  const RawEntry& raw = file.raw.entries[index];
  const std::size_t total = file.raw.entries.size();
  const std::vector<SyncSource>& sources = file.config.sync.sources;

  // Warm the cache for the next entry while this one is reviewed.
  if (index + 1 < total && !is_skipped(file.raw.entries[index + 1])) {
    auto discarded = std::make_shared<LookupBoard>();
    for (const SyncSource source : sources) start_lookup(discarded, run, index + 1, source);
  }

  const std::string_view key = raw.key;
  const std::string_view current =
      std::string_view(file.text).substr(raw.span.start, raw.span.size());
  const std::size_t first_line =
      1 + static_cast<std::size_t>(
              std::count(file.text.begin(), file.text.begin() + raw.span.start, '\n'));
  std::optional<std::string> message;

  // Consult the sources one at a time until one finds candidates.
  std::vector<ReviewItem> items;
  std::size_t matched = sources.size();
  // A source that fails or finds nothing passes to the next. A skip key ends the entry before any
  // candidate is shown, and Ctrl+C ends the whole review.
  for (std::size_t s = 0; s < sources.size() && items.empty(); ++s) {
    auto board = std::make_shared<LookupBoard>();
    start_lookup(board, run, index, sources[s]);
    const StyledLine title = review_title(index + 1, total, key, sources[s], std::nullopt, false);
    Result<WaitEnd> end = wait_for_lookup(*board, title, run, message);
    if (!end) return std::unexpected(std::move(end.error()));
    if (end->action == ReviewAction::Interrupt) return std::unexpected(interrupted_error());
    if (end->action) return outcome_of_key(*end->action);
    if (end->finished->candidates && !end->finished->candidates->empty()) {
      for (Candidate& c : *end->finished->candidates) {
        items.push_back({sources[s], c.match, std::move(c.record)});
      }
      matched = s;
    }
  }
  // A default outcome is returned when no source yields any candidate.
  if (items.empty()) return ReviewOutcome{};

  // Every source after the matching one starts at once, in parallel, so their answers are ready
  // for →.
  auto later = std::make_shared<LookupBoard>();
  for (std::size_t s = matched + 1; s < sources.size(); ++s) {
    start_lookup(later, run, index, sources[s]);
  }

  // The original is parsed once. The merge is redone on every pass because the mode or the shown
  // candidate may have changed.
  BibReadState read_state{.dialect = file.dialect, .reported_types = {}};
  GenericEntry original = generic_from_raw(raw, read_state);
  std::size_t shown = 0;
  for (;;) {
    const ReviewItem& item = items[shown];
    // Online access is left null here, so a URL is compared only with the DOI's resolver address.
    Result<std::string> merged = merge_candidate(
        original, item.record, {run.mode, file.dialect, file.config.lint, file.config.format});
    const bool retracted = item.record.retracted.value_or(false);
    ReviewFrame frame;
    frame.title = review_title(index + 1, total, key, item.source, item.match, retracted);
    if (merged) {
      frame.body = diff_lines(current, *merged, first_line);
    } else {
      // When the merge fails, the screen shows the error and then the current text diffed against
      // itself (all common lines). Accepting stays disabled.
      frame.body.push_back({{"Error: " + merged.error().message, {.color = Color::Red}}});
      for (StyledLine& line : diff_lines(current, current, first_line)) {
        frame.body.push_back(std::move(line));
      }
    }
    frame.pos = shown + 1;
    frame.count = items.size();
    frame.can_accept = merged.has_value();
    frame.can_prev = items.size() >= 2;
    // → stays enabled with a single candidate while later lookups may still bring more.
    frame.can_next = items.size() >= 2 || later->has_untaken();
    frame.mode = run.mode;
    frame.retracted = retracted;
    // A message is shown on one screen only.
    frame.message = std::exchange(message, std::nullopt);

    Result<ReviewAction> action = prompt_loop(frame, run.terminal);
    if (!action) return std::unexpected(std::move(action.error()));
    switch (*action) {
      case ReviewAction::Accept:
        // Accept is only returned while `can_accept` is set, so `merged` holds a value here.
        return ReviewOutcome{ReviewOutcome::Kind::Updated, std::move(*merged), item.source};
      case ReviewAction::SkipNow:
      case ReviewAction::SkipForever:
        return outcome_of_key(*action);
      case ReviewAction::Interrupt:
        return std::unexpected(interrupted_error());
      case ReviewAction::ToggleMode:
        run.mode = run.mode == SyncMode::Merge ? SyncMode::Override : SyncMode::Merge;
        break;
      case ReviewAction::PrevSource:
        // ← wraps from the first candidate to the last.
        shown = shown == 0 ? items.size() - 1 : shown - 1;
        break;
      case ReviewAction::NextSource: {
        if (shown + 1 < items.size()) {
          ++shown;
          break;
        }
        // With no lookups pending, → wraps back to the first candidate.
        if (!later->has_untaken()) {
          shown = 0;
          break;
        }
        bool appended = false;
        // Answers are taken as they finish, and failing or empty ones are passed over. The first
        // non-empty answer is appended and shown from its first candidate.
        while (!appended && later->has_untaken()) {
          Result<WaitEnd> end = wait_for_lookup(*later, frame.title, run, message);
          if (!end) return std::unexpected(std::move(end.error()));
          if (end->action == ReviewAction::Interrupt) return std::unexpected(interrupted_error());
          if (end->action) return outcome_of_key(*end->action);
          if (end->finished->candidates && !end->finished->candidates->empty()) {
            shown = items.size();
            for (Candidate& c : *end->finished->candidates) {
              items.push_back({end->finished->source, c.match, std::move(c.record)});
            }
            appended = true;
          }
        }
        // When every remaining source found nothing, the view returns to the first candidate with
        // a message.
        if (!appended) {
          shown = 0;
          message = std::string(kNoOtherFound);
        }
        break;
      }
    }
  }
}

}  // namespace citeforge::sync
