// A time limit counted on a millisecond tick that wraps around at 2^32, as
// GetTickCount's does. The tick comes from the caller, so that each side
// keeps its own clock; as a template argument, so that its call costs no
// more than the tick's own.
#pragma once

#include <cstdint>

namespace platform {

// A limit of this many milliseconds never runs out: INFINITE's value.
constexpr std::uint32_t kEndlessMs = 0xFFFFFFFFu;

template <std::uint32_t (*Tick)()>
class Deadline {
 public:
  explicit Deadline(std::uint32_t limitMs) : limitMs_(limitMs) {}

  // Starts the limit now, unless it has started.
  void Start() {
    if (started_ || limitMs_ == kEndlessMs) return;
    start_ = Tick();
    started_ = true;
  }

  // Milliseconds left: all of the limit when this starts it, 0 once it has
  // run out. An endless limit reads no clock.
  std::uint32_t RemainingMs() {
    if (limitMs_ == kEndlessMs) return kEndlessMs;
    if (!started_) {
      Start();
      return limitMs_;
    }
    const std::uint32_t spent = Tick() - start_;
    return spent < limitMs_ ? limitMs_ - spent : 0;
  }

 private:
  std::uint32_t limitMs_;
  std::uint32_t start_ = 0;
  bool started_ = false;
};

}  // namespace platform
