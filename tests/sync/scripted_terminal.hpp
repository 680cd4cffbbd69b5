// A terminal for tests of the full-screen dialogues: it plays a script of
// keys against what was drawn, and keeps every screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sync/terminal.hpp"

namespace citeforge::sync::testing {

// The characters of a screen, one line feed after each row.
inline std::string screen_text(const ScreenLines& screen) {
  std::string text;
  for (const StyledLine& line : screen) text += line_text(line) + "\n";
  return text;
}

// A terminal that plays a script: each key is given once the last drawn
// screen shows the text it waits for. Gives up with Ctrl+C after 10 s.
class ScriptedTerminal final : public Terminal {
 public:
  struct Step {
    std::string wait_for;
    KeyEvent key;
  };
  explicit ScriptedTerminal(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {}
  Size size() override { return {100, 40}; }
  Result<void> draw(const ScreenLines& lines) override {
    last_ = screen_text(lines);
    screens_.push_back(last_);
    return {};
  }
  std::optional<KeyEvent> read_key(int timeout_ms) override {
    if (!steps_.empty() && last_.find(steps_.front().wait_for) != std::string::npos) {
      const KeyEvent key = steps_.front().key;
      steps_.pop_front();
      return key;
    }
    if (std::chrono::steady_clock::now() - start_ > std::chrono::seconds(10)) {
      ADD_FAILURE() << "script stuck; last screen:\n" << last_;
      return KeyEvent{.kind = KeyEvent::Kind::CtrlC};
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(timeout_ms < 0 ? 2 : std::min(timeout_ms, 2)));
    return timeout_ms < 0 ? std::optional<KeyEvent>(KeyEvent{.kind = KeyEvent::Kind::Resize})
                          : std::nullopt;
  }
  [[nodiscard]] bool done() const { return steps_.empty(); }
  [[nodiscard]] const std::string& last() const { return last_; }
  [[nodiscard]] bool ever_showed(std::string_view text) const {
    for (const std::string& s : screens_) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::deque<Step> steps_;
  std::string last_;
  std::vector<std::string> screens_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace citeforge::sync::testing
