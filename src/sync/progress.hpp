// The progress line of a long run on standard error: entries done out of the
// total and the rate so far. On a terminal it is one line redrawn in place (a
// bar filling the line, then position/total and the rate); elsewhere, where
// control sequences would only litter a log, nothing but a plain final line.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace citeforge::sync {

class ProgressBar {
 public:
  // `width`: the terminal's columns; `terminal` false draws nothing until
  // `finish`. Uses `err` from the calling thread only.
  ProgressBar(std::ostream& err, std::size_t total, bool terminal, std::size_t width);
  // `done` entries handled so far; redrawn at most ten times a second.
  void update(std::size_t done);
  // Takes the line off the terminal, for a report line on standard output;
  // the next `update` draws it again.
  void clear();
  // The final line, ended by a line feed.
  void finish();

  // The text of the line for `done` entries at `rate` per second, `width`
  // columns wide at most: "[####----] 12/200 (3.4/s)".
  [[nodiscard]] static std::string line(std::size_t done, std::size_t total, double rate,
                                        std::size_t width);

 private:
  [[nodiscard]] double rate(std::size_t done) const;

  std::ostream& err_;
  std::size_t total_;
  bool terminal_;
  std::size_t width_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_{};
};

// The columns of the terminal on standard error, 80 when it does not say.
[[nodiscard]] std::size_t terminal_width();

}  // namespace citeforge::sync
