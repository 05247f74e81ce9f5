/*
 * Polls a condition, sleeping a step between tries, until it holds or the scaled limit passes.
 */
#include "wait_until.h"

#include <thread>

#include "time_scale.h"

namespace rig::process {

bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + Scaled(limit);
  for (;;) {
    // Asked before the clock, so even a limit of 0 gets one try.
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace rig::process
