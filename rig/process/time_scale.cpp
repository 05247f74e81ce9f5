/*
 * Stretches time limits by a factor from the environment, read afresh at each call, and words them
 * for notes.
 */
#include "time_scale.h"

#include <cstdio>
#include <cstdlib>

namespace rig::process {
namespace {

std::string Seconds(std::chrono::milliseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000);
  return text;
}

}  // namespace

double TimeScale() {
  const char* setting = std::getenv("PORTPOLL_TIME_SCALE");
  if (setting == nullptr) return 1;
  const double scale = std::strtod(setting, nullptr);
  // Text that is no number parses as 0 and so gives 1, as 0.5 does: a limit is never shortened.
  return scale > 1 ? scale : 1;
}

std::chrono::milliseconds Scaled(std::chrono::milliseconds base) {
  // Cuts off fractions of a millisecond: 15 ms at 1.5 becomes 22 ms.
  return std::chrono::milliseconds(
      static_cast<long long>(static_cast<double>(base.count()) * TimeScale()));
}

std::string DescribeLimit(std::chrono::milliseconds base) {
  const double scale = TimeScale();
  if (scale == 1) return Seconds(base);
  char factor[32];
  std::snprintf(factor, sizeof factor, "%.1f", scale);
  return Seconds(Scaled(base)) + " (" + Seconds(base) + " x " + factor + ")";
}

}  // namespace rig::process
