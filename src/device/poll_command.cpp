/*
 * Fills a caller's payload in place: bytes 0 to 4 and byte 63.
 */
#include "poll_command.h"

namespace portpoll {

void SetPollCommand(std::uint8_t (&command)[kPayloadSize]) {
  command[0] = kPollCommand;
  command[1] = 0x01;
  command[2] = 0xFF;
  command[3] = 0x02;
  command[4] = 0xFF;
  command[kEchoByte] = 0x00;
}

}  // namespace portpoll
