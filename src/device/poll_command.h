// The one command the program sends: it asks a unit for its port levels.
#pragma once

#include <cstdint>

#include "unit_wire.h"

namespace portpoll {

// Sets the poll command's bytes; the others keep what the buffer held.
void SetPollCommand(std::uint8_t (&command)[kPayloadSize]);

}  // namespace portpoll
