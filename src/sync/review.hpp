// The review screen of `sync`: one entry at a time, the proposed text as a
// line diff against the current one, where it came from and how it matched,
// and the user's choice. The layout and the key table are plain functions
// over a frame state; `prompt_loop` and `review_entry` drive a `Terminal`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "model/generic_entry.hpp"
#include "net/cached_get.hpp"
#include "sync/engine.hpp"
#include "sync/mode.hpp"
#include "sync/record.hpp"
#include "sync/terminal.hpp"

namespace citeforge::sync {

// One reviewed entry's line diff. Lines are numbered from `first_line` on
// both sides (unchanged and removed lines by the current text, added ones by
// the new text), right-aligned in a dim gutter of `gutter_width` digits.
[[nodiscard]] std::vector<StyledLine> diff_lines(std::string_view current,
                                                 std::string_view proposed, std::size_t first_line);
// Digits of first_line + the larger line count (plus one when both texts
// are empty).
[[nodiscard]] int gutter_width(std::size_t first_line, std::size_t current_lines,
                               std::size_t proposed_lines);
// The lines of `text` as a line diff sees them: split at line feeds, a final
// line feed ending the last line rather than opening an empty one.
[[nodiscard]] std::vector<std::string> text_lines(std::string_view text);

enum class ReviewAction : std::uint8_t {
  Accept,
  SkipNow,
  SkipForever,
  NextSource,
  PrevSource,
  Interrupt,
  ToggleMode
};

// Everything one drawing of the panel needs.
struct ReviewFrame {
  StyledLine title;
  std::vector<StyledLine> body;
  std::size_t pos = 1;
  std::size_t count = 1;
  std::optional<std::string> message;
  std::uint16_t scroll = 0;
  bool can_next = false;
  bool can_accept = false;
  bool can_prev = false;
  SyncMode mode = SyncMode::Override;
  bool retracted = false;
};

inline constexpr std::string_view kNothingToAccept = "No candidate to accept; this source failed.";
inline constexpr std::string_view kNoOtherToRotate = "No other matching source to rotate to.";
inline constexpr std::string_view kNoOtherFound = "No other matching source found.";

// "[{i}/{n}] {key} <- {source}", then "({label})" and "[RETRACTED]" when a
// candidate is shown.
[[nodiscard]] StyledLine review_title(std::size_t position, std::size_t total, std::string_view key,
                                      SyncSource source, std::optional<MatchKind> match,
                                      bool retracted);
// The body while a lookup is awaited: "Fetching… " and the spinner frame of
// `ticks` (80 ms each).
[[nodiscard]] StyledLine fetching_line(std::size_t ticks);

// The whole screen for `frame`: the panel centred in 80% of the width and
// 88% of the height (title, bordered body, actions box, status line), or a
// single "terminal too small" line when the body would have no room.
[[nodiscard]] ScreenLines layout_review(const ReviewFrame& frame, Size size);

// One key press on the panel: clears the message, then scrolls, sets a
// message, or yields the action the key stands for (Accept only when
// `can_accept`, rotations only when allowed).
[[nodiscard]] std::optional<ReviewAction> review_key(ReviewFrame& frame, const KeyEvent& key);

// Draws `frame` and reads keys until one yields an action; redraws after
// every key and on resize.
[[nodiscard]] Result<ReviewAction> prompt_loop(ReviewFrame& frame, Terminal& terminal);

// What `review_entry` needs of the run: the parsed file, the online client
// and the terminal. Lookups run on threads of their own that hold `file`.
struct ReviewRun {
  std::shared_ptr<const SyncBibliography> file;
  net::OnlineClient client;
  Terminal& terminal;
  SyncMode mode = SyncMode::Override;  // carried from entry to entry
};

struct ReviewOutcome {
  enum class Kind : std::uint8_t { Updated, Skipped, SkippedAlways, NoMatch };
  Kind kind = Kind::NoMatch;
  std::string text;  // Updated: the entry's new text
  SyncSource source = SyncSource::Doi;
};

// Reviews entry `index` of the file (not skip-marked): consults the sources
// in order on the fetching screen, shows the first one's candidates while
// the later sources are asked in the background, and ends with the user's
// choice; no match ends it without a key press. Starts warming the cache for
// the next entry first. Fails with `Interrupted` on Ctrl+C and with the
// terminal's error when drawing fails.
[[nodiscard]] Result<ReviewOutcome> review_entry(ReviewRun& run, std::size_t index);

}  // namespace citeforge::sync
