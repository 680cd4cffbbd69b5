/*
 * Holds one process-wide warning sink behind a mutex; installing and emitting both lock it, so
 * warnings from several threads reach the sink one at a time.
 */
#include "base/warning.hpp"

#include <mutex>
#include <utility>

namespace citeforge {
namespace {
std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}
WarningSink& current_sink() {
  static WarningSink sink;
  return sink;
}
}  // namespace

WarningSink set_warning_sink(WarningSink sink) {
  std::lock_guard lock(sink_mutex());
  return std::exchange(current_sink(), std::move(sink));
}

void emit_warning(std::string_view text) {
  std::lock_guard lock(sink_mutex());
  if (current_sink()) current_sink()(text);
}

}  // namespace citeforge
