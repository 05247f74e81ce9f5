// One open unit: its handle, its report lengths and the two report buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "deadline.h"
#include "platform_calls.h"
#include "unit_wire.h"

namespace portpoll {

// How long the reads go on once the exchange finds its limit passed: a
// report that is there already may still take a moment to be handed over
// (Wine's HID reads end pending, and complete once its driver process has
// passed the report on), and a run held up past the limit (a stop, a
// debugger) reads those that came meanwhile. A report that comes later than
// this after the limit is never read as the answer.
constexpr DWORD kHandOverMs = 30;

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
  // kReadTimeoutMs; once the exchange finds that passed, the reads go on
  // for kHandOverMs, with no wait beyond it. An interrupt (an APC) cuts the
  // wait short. On failure the reply is left as it was and the link stays
  // open.
  bool Exchange(const std::uint8_t (&command)[kPayloadSize],
                std::uint8_t (&reply)[kPayloadSize]);
  void Close();

 private:
  // The exchange's limit, then the hand-over after it.
  struct Limits {
    platform::Deadline limit;
    platform::Deadline handOver;
    // Set by a wait that the hand-over's end bounds.
    bool handingOver = false;
    // What the next wait may take; 0 once the hand-over is over too.
    DWORD WaitMs();
  };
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
