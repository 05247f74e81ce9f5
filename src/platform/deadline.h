// A time limit counted on a millisecond tick that wraps around at 2^32, as
// GetTickCount's does. The tick comes from the caller, so that each side
// keeps its own clock.
#pragma once

#include <cstdint>

namespace platform {

class Deadline {
 public:
  using Tick = std::uint32_t (*)();
  // A limit of this many milliseconds never runs out: INFINITE's value.
  static constexpr std::uint32_t kEndless = 0xFFFFFFFFu;

  Deadline(Tick tick, std::uint32_t limitMs) : tick_(tick), limitMs_(limitMs) {}

  // Starts the limit now, unless it has started.
  void Start() {
    if (started_ || limitMs_ == kEndless) return;
    start_ = tick_();
    started_ = true;
  }

  // Milliseconds left: all of the limit when this starts it, 0 once it has
  // run out. An endless limit reads no clock.
  std::uint32_t RemainingMs() {
    if (limitMs_ == kEndless) return kEndless;
    if (!started_) {
      Start();
      return limitMs_;
    }
    const std::uint32_t spent = tick_() - start_;
    return spent < limitMs_ ? limitMs_ - spent : 0;
  }

 private:
  Tick tick_;
  std::uint32_t limitMs_;
  std::uint32_t start_ = 0;
  bool started_ = false;
};

}  // namespace platform
