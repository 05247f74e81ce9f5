// One open unit: its handle, its report lengths and the two report buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform_calls.h"
#include "unit_wire.h"

namespace portpoll {

// How long the reports already queued are still read once the exchange
// finds its limit passed, as after a run held up (a stop, a debugger) while
// they came; past the limit no read waits. Only a unit that sends reports
// faster than they are read keeps the queue from running dry before.
constexpr DWORD kQueuedReadsMs = 20;

class DeviceLink {
 public:
  DeviceLink() = default;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;
  ~DeviceLink();

  // False when the unit cannot be opened or declares reports that cannot
  // carry a payload; the link then holds nothing.
  bool Open(const wchar_t* path);
  // Sends one command and waits for the report that echoes it, for up to
  // kReadTimeoutMs; once the exchange finds that passed, only the reports
  // already queued are read, for up to kQueuedReadsMs. An interrupt (an
  // APC) cuts the wait short. On failure the reply is left as it was and
  // the link stays open.
  bool Exchange(const std::uint8_t (&command)[kPayloadSize], std::uint8_t (&reply)[kPayloadSize]);
  void Close();

 private:
  // The exchange's limit, then the reads of what is queued after it.
  struct Limits;
  enum class Ended { kDone, kTimedOut, kFailed };
  Ended Await(OVERLAPPED& operation, BOOL started, Limits& limits, DWORD& bytes);

  HANDLE handle = nullptr;
  // Signalled when the operation in flight on handle ends.
  HANDLE event = nullptr;
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  HIDP_CAPS caps{};
  std::unique_ptr<std::uint8_t[]> outReport;
  std::unique_ptr<std::uint8_t[]> inReport;
};

}  // namespace portpoll
