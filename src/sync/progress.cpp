/*
 * Draws a progress line on standard error. `line` is a pure formatter that `update`, `clear` and
 * `finish` all rely on. Off a terminal nothing is written until `finish`, which then passes width
 * 0 so that only the counts appear.
 */
#include "sync/progress.hpp"

#include <fmt/format.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace citeforge::sync {

ProgressBar::ProgressBar(std::ostream& err, std::size_t total, bool terminal, std::size_t width)
    : err_(err), total_(total), terminal_(terminal), width_(width) {}

double ProgressBar::rate(std::size_t done) const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
}

std::string ProgressBar::line(std::size_t done, std::size_t total, double rate, std::size_t width) {
  const std::string tail = fmt::format(" {}/{} ({:.1f}/s)", done, total, rate);
  // Brackets and the tail take their room, and the last column stays free
  // (writing into it makes some terminals wrap); the bar gets the rest.
  const std::size_t room = width > tail.size() + 3 ? width - tail.size() - 3 : 0;
  if (room == 0) return tail.substr(1);
  // A total of 0 draws a full bar. Clamping `done` to the total keeps `filled` from exceeding
  // `room`.
  const std::size_t filled = total == 0 ? room : room * std::min(done, total) / total;
  return "[" + std::string(filled, '#') + std::string(room - filled, '-') + "]" + tail;
}

void ProgressBar::update(std::size_t done) {
  done_ = done;
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // The final count is always drawn, even inside the 100 ms window.
  if (now - drawn_ < std::chrono::milliseconds(100) && done != total_) return;
  drawn_ = now;
  err_ << "\r\x1b[2K" << line(done, total_, rate(done), width_);
  err_.flush();
}

void ProgressBar::clear() {
  if (!terminal_) return;
  err_ << "\r\x1b[2K";
  err_.flush();
  // Resetting `drawn_` makes the next `update` redraw at once instead of waiting out the throttle.
  drawn_ = {};
}

void ProgressBar::finish() {
  if (terminal_) {
    err_ << "\r\x1b[2K" << line(done_, total_, rate(done_), width_) << "\n";
  } else {
    err_ << line(done_, total_, rate(done_), 0) << "\n";
  }
  err_.flush();
}

std::size_t terminal_width() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace citeforge::sync
