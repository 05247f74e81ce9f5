// The program's side of a unit's reports: how a command and its answer are
// framed, the poll command, and how long an exchange waits for the answer.
// Plain C too, for the bench's C pollers, which frame the same reports.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
namespace portpoll {
#endif

enum {
  // The body of a command or a reply; a report adds the report-ID byte.
  kPayloadSize = 64,
  kReportSize = kPayloadSize + 1,
  // Payload byte 0 of the one command the program sends.
  kPollCommand = 0x20,
  // The payload byte that an answer carries back from its command, where
  // the program sends 0.
  kEchoByte = kPayloadSize - 1,
  // The answer's payload bytes that hold the unit's two ports.
  kPort0Byte = 1,
  kPort1Byte = 2,
  // How long an exchange may wait, in all, for its write to end and for the
  // report that answers it; a unit answers within milliseconds.
  kReadTimeoutMs = 1000
};

// The poll command's first payload bytes; of those after them, only the
// echo byte is set.
static const uint8_t kPollCommandStart[] = {kPollCommand, 0x01, 0xFF, 0x02, 0xFF};

#ifdef __cplusplus
}  // namespace portpoll
#endif
