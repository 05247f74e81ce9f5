// The first unit that the program finds, as the Windows helpers of the VM
// cases talk to it: opened for overlapped I/O, with its report lengths.
#pragma once

#include <cstdint>
#include <vector>

#include "platform_calls.h"

namespace firstunit {

struct Unit {
  HANDLE handle = INVALID_HANDLE_VALUE;
  USHORT inLength = 0;
  USHORT outLength = 0;
};

// Opens the first unit and reads its report lengths; false, with the reason
// on standard error after the program's name, when it cannot.
bool Open(const char* program, Unit& unit);

// The poll command as an output report of the unit's length.
std::vector<std::uint8_t> PollReport(const Unit& unit);

// Waits for the operation without a clock: the caller's limit ends a hang.
bool Finish(HANDLE device, OVERLAPPED& operation, BOOL started);

}  // namespace firstunit
