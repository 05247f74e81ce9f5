/*
 * Fills the buffer in place: a constant start, then a zero echo byte.
 */
#include "poll_command.h"

#include <cstring>

namespace portpoll {

void SetPollCommand(std::uint8_t (&command)[kPayloadSize]) {
  std::memcpy(command, kPollCommandStart, sizeof kPollCommandStart);
  command[kEchoByte] = 0x00;
}

}  // namespace portpoll
