// The options "/s" (slot), "/t" (pause in ms) and "/c" (cycles).
#pragma once

#include <cstdint>
#include <optional>

#include "run_settings.h"

namespace portpoll {

// The settings, or none at the first slot number of kMaxDevices or more:
// the run is refused then.
std::optional<RunSettings> ParseCommandLine(int argc, wchar_t** argv);

// The signed decimal number at the start of text, after white space, in any
// of the Unicode decimal digit blocks; clamped to 32 bits, 0 without digits.
std::int32_t ReadNumber(const wchar_t* text);

}  // namespace portpoll
