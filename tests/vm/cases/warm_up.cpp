/*
 * Plugs one emulated unit, runs the program against it in a single session until a run exits with
 * 0, and returns a line for each run, then the failures noted on the way.
 */
#include "warm_up.h"

#include <chrono>
#include <cstdio>

namespace vmcases {

std::vector<std::string> WarmUpWine(const Context& context) {
  constexpr int kRuns = 3;
  std::vector<std::string> said;
  Outcome outcome;
  Units units = Make({Unit(0x0120, 0x01, 0xA0)});
  if (PlugAll(units, outcome)) {
    Session session(context.target, outcome);
    // A session that is not ready gives no run lines, only its failures.
    for (int run = 0; run < kRuns && session.Ready(); ++run) {
      const auto start = std::chrono::steady_clock::now();
      const RunResult result = session.Run({"/s0", "/c20"}, "ja_JP.UTF-8");
      char took[48];
      std::snprintf(took, sizeof(took), "/s0 /c20: exit %d after %.1f s", result.exitCode,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      said.push_back(took + (result.ended.empty() ? "" : " (" + result.ended + ")"));
      if (result.exitCode == 0) break;
    }
  }
  for (const std::string& failure : outcome.failures()) said.push_back(failure);
  return said;
}

}  // namespace vmcases
