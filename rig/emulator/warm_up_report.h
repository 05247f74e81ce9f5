// The one report that emulated devices answer outside the unit model: a
// Wine session's first input report takes 0.4 s or more to come through on
// the VM's emulated CPU, about 10 ms each after it, so a session sends one
// before the program's runs, whose first exchange would otherwise pay for
// it against the one-second read limit.
#pragma once

#include <cstdint>

namespace vmunit {

// The first payload byte of the warm-up output report; the unit model
// takes the poll command only, so this never reaches it.
constexpr std::uint8_t kWarmUpCommand = 0xA5;

}  // namespace vmunit
