// Sends the poll command to the first unit the program finds, and reads
// the reports that come until the one that answers it, so that a VM case's
// session has carried its first input reports before the program's runs.
// The unit takes it as its first exchange; the case then starts the unit's
// counts again. Exit code 0 once the answer came; 1, with the reason on
// standard error, when it cannot be sent.
// usage: hid_warm_up
#include <cstdint>
#include <cstdio>
#include <vector>

#include "first_unit.h"
#include "unit_wire.h"

int main() {
  firstunit::Unit unit;
  if (!firstunit::Open("hid_warm_up", unit)) return 1;
  std::vector<std::uint8_t> out = firstunit::PollReport(unit);
  std::vector<std::uint8_t> in(unit.inLength, 0);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED operation{};
  operation.hEvent = done;
  const bool sent =
      firstunit::Finish(unit.handle, operation,
                        WriteFile(unit.handle, out.data(), unit.outLength, nullptr, &operation));
  // Reports with another echo byte come before the answer when the unit
  // sends them.
  bool came = false;
  while (sent && !came) {
    operation = OVERLAPPED{};
    operation.hEvent = done;
    if (!firstunit::Finish(unit.handle, operation,
                           ReadFile(unit.handle, in.data(), unit.inLength, nullptr, &operation))) {
      break;
    }
    came = in[portpoll::kReportSize - 1] == out[portpoll::kReportSize - 1];
  }
  if (!came) {
    std::fprintf(stderr, "hid_warm_up: the poll command was not %s: error %lu\n",
                 sent ? "answered" : "sent", GetLastError());
  }
  CloseHandle(done);
  CloseHandle(unit.handle);
  return came ? 0 : 1;
}
