#include "device_link.h"

#include <cstring>

#include "deadline.h"
#include "open_device.h"

namespace portpoll {
namespace {

// GetTickCount as the deadline's tick: on 32-bit Windows it is a stdcall.
std::uint32_t SystemTick() { return GetTickCount(); }

}  // namespace

struct DeviceLink::Limits {
  platform::Deadline<SystemTick> limit{kReadTimeoutMs};
  platform::Deadline<SystemTick> queuedReads{kQueuedReadsMs};
  // Set by a wait that starts past the limit.
  bool past = false;
  // What the next wait may take: none past the limit.
  DWORD WaitMs();
  // Whether no more reports may be read.
  bool Over();
};

DeviceLink::~DeviceLink() { Close(); }

bool DeviceLink::Open(const wchar_t* path) {
  Close();
  HANDLE device = OpenDevice(path, FILE_FLAG_OVERLAPPED);
  if (device == INVALID_HANDLE_VALUE) return false;

  PHIDP_PREPARSED_DATA data = nullptr;
  HIDP_CAPS found{};
  const bool described = HidD_GetPreparsedData(device, &data);
  const bool usable = described && HidP_GetCaps(data, &found) == HIDP_STATUS_SUCCESS &&
                      found.InputReportByteLength >= kReportSize &&
                      found.OutputReportByteLength >= kReportSize;
  HANDLE done = usable ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
  if (!done) {
    if (described) HidD_FreePreparsedData(data);
    CloseHandle(device);
    return false;
  }

  handle = device;
  event = done;
  preparsed = data;
  caps = found;
  // Zeroed, so that bytes the framing never sets go out as 0.
  outReport = std::make_unique<std::uint8_t[]>(caps.OutputReportByteLength);
  inReport = std::make_unique<std::uint8_t[]>(caps.InputReportByteLength);
  return true;
}

// Hot, and flattened: where the platform's calls can be inlined, as the
// stand-in's can, the exchange makes no calls of its own between the
// system's.
[[gnu::hot, gnu::flatten]] bool DeviceLink::Exchange(const std::uint8_t (&command)[kPayloadSize],
                                                     std::uint8_t (&reply)[kPayloadSize]) {
  if (!handle) return false;
  outReport[0] = 0;
  std::memcpy(&outReport[1], command, kPayloadSize);

  // One limit for all of the exchange's waits, so that reports with other
  // echo bytes cannot keep it waiting either. It runs from the first time
  // it is asked: the first wait, or the first report that is no answer; a
  // report there at once needs no clock. The reads of what is queued then
  // run from the first time the exchange finds the limit passed.
  Limits limits;
  OVERLAPPED operation{};
  operation.hEvent = event;
  DWORD written = 0;
  const BOOL writing =
      WriteFile(handle, outReport.get(), caps.OutputReportByteLength, nullptr, &operation);
  if (Await(operation, writing, limits, written) != Ended::kDone ||
      written != caps.OutputReportByteLength) {
    return false;
  }

  DWORD read = 0;
  // The write's operation has ended, and its offset and event are the
  // read's: it serves each read in turn.
  for (;;) {
    const BOOL reading =
        ReadFile(handle, inReport.get(), caps.InputReportByteLength, nullptr, &operation);
    const Ended ended = Await(operation, reading, limits, read);
    if (ended == Ended::kFailed) return false;
    // A read still pending at the limit was cancelled: a report that came
    // in time meanwhile is queued, and the next read takes it at once.
    if (ended == Ended::kTimedOut) {
      if (limits.past) return false;
      continue;
    }
    // A report too short to hold the echo byte cannot be told apart from
    // the answer, and is no answer either.
    if (read < kReportSize) return false;
    if (inReport[kReportSize - 1] == outReport[kReportSize - 1]) break;
    // A unit that sends report after report must not keep it going either.
    if (limits.Over()) return false;
  }
  if (read != caps.InputReportByteLength) return false;

  std::memcpy(reply, &inReport[1], kPayloadSize);
  return true;
}

DWORD DeviceLink::Limits::WaitMs() {
  const DWORD left = limit.RemainingMs();
  past = left == 0;
  return left;
}

bool DeviceLink::Limits::Over() {
  return limit.RemainingMs() == 0 && queuedReads.RemainingMs() == 0;
}

// An operation that has not ended by the limit, or whose wait an interrupt
// cut short, is cancelled, and its end awaited before its buffer is touched.
// One that ended all the same, before the cancel took, has done its work;
// past the limit, what it read was not queued when it started, and does not
// count.
DeviceLink::Ended DeviceLink::Await(OVERLAPPED& operation, BOOL started, Limits& limits,
                                    DWORD& bytes) {
  bytes = 0;
  if (!started) {
    if (GetLastError() != ERROR_IO_PENDING) return Ended::kFailed;
    const DWORD woken = WaitForSingleObjectEx(event, limits.WaitMs(), TRUE);
    if (woken != WAIT_OBJECT_0) {
      CancelIo(handle);
      const BOOL ended = GetOverlappedResult(handle, &operation, &bytes, TRUE);
      if (woken != WAIT_TIMEOUT) return Ended::kFailed;
      return ended && !limits.past ? Ended::kDone : Ended::kTimedOut;
    }
  }
  return GetOverlappedResult(handle, &operation, &bytes, FALSE) ? Ended::kDone : Ended::kFailed;
}

void DeviceLink::Close() {
  if (!handle) return;
  CloseHandle(handle);
  CloseHandle(event);
  event = nullptr;
  HidD_FreePreparsedData(preparsed);
  preparsed = nullptr;
  outReport.reset();
  inReport.reset();
  handle = nullptr;
}

}  // namespace portpoll
