// The calls of standin_fileapi.h: devices that the host opens, and their
// overlapped I/O, where a write ends at once and a read ends at once when
// the host has its report and waits for it otherwise. The handles lead
// straight to their objects, so that an exchange costs little more than the
// host's own calls: on a node, the write, the wait for it and the read.
#include <memory>

#include "standin_fileapi.h"
#include "standin_state.h"
#include "standin_synchapi.h"
#include "waits.h"

namespace standin {
namespace {

// Operation results as the stand-in keeps them in OVERLAPPED::Internal:
// a Windows error code, or this while the operation is in flight.
constexpr ULONG_PTR kInFlight = 0x103;

void Signal(HANDLE handle) {
  if (Event* event = FindEvent(handle)) {
    event->signalled = true;
    event->reader = nullptr;
  }
}

// False when the host passed the report over: the read is still pending.
bool ReadNow(OpenDevice& device) {
  const Transfer done = device.host->ReadReport(device.pending.buffer, device.pending.length);
  if (done.passedOver) return false;
  Complete(device, done.ok ? ERROR_SUCCESS : done.error, done.ok ? done.bytes : 0);
  return true;
}

// The device for an overlapped operation, with its event reset; null, and
// the error left, when the call cannot start one.
OpenDevice* Start(HANDLE file, const void* buffer, LPOVERLAPPED overlapped, Event*& event) {
  OpenDevice* device = FindDevice(file);
  if (!device) return Fail(ERROR_INVALID_HANDLE, static_cast<OpenDevice*>(nullptr));
  event = overlapped ? FindEvent(overlapped->hEvent) : nullptr;
  if (!buffer || !device->overlapped || !event || device->pending.operation) {
    return Fail(ERROR_INVALID_PARAMETER, static_cast<OpenDevice*>(nullptr));
  }
  event->signalled = false;
  overlapped->Internal = kInFlight;
  overlapped->InternalHigh = 0;
  return device;
}

}  // namespace

// The limit runs from the wait's start and covers every wait for a report
// the host says will come, and every report that it passes over. A read
// that may find nothing is tried only when no time is left to watch the
// descriptor: the wait watches it first, and reads once it is readable.
DWORD WaitForRead(OpenDevice& device, DWORD milliseconds, bool alertable) {
  // On the clock, as every report passed over and every shorter wait for
  // one that comes in time takes from it.
  WaitLimit limit(milliseconds);
  limit.UseClock();
  // The first look needs no clock: nothing has taken from the limit yet.
  for (bool first = true;; first = false) {
    const ReportReadiness readiness = device.host->WhenReportReady();
    const bool watched = readiness.fd >= 0;
    if (readiness.afterMs == 0 && (!watched || (first ? limit.Spent() : limit.Over()))) {
      // As a wait that looks for an APC before it sleeps.
      if (watched && alertable && RunQueuedApc()) return WAIT_IO_COMPLETION;
      if (ReadNow(device)) return WAIT_OBJECT_0;
      if (limit.Over()) return WAIT_TIMEOUT;
      continue;
    }
    const bool sooner =
        readiness.afterMs > 0 && limit.Exceeds(static_cast<DWORD>(readiness.afterMs));
    // The wait counts down the limit itself, unless it waits less.
    Woken woken;
    if (sooner) {
      WaitLimit less(static_cast<DWORD>(readiness.afterMs));
      woken = WaitFor(readiness.fd, less, alertable);
    } else {
      woken = WaitFor(readiness.fd, limit, alertable);
    }
    switch (woken) {
      case Woken::kAlerted:
        return WAIT_IO_COMPLETION;
      case Woken::kReady:
        if (ReadNow(device)) return WAIT_OBJECT_0;
        // Passed over: the wait goes on with what is left.
        if (limit.Over()) return WAIT_TIMEOUT;
        break;
      case Woken::kTimedOut:
        if (!sooner) return WAIT_TIMEOUT;
        break;
    }
  }
}

void Complete(OpenDevice& device, DWORD error, DWORD bytes) {
  OVERLAPPED* operation = device.pending.operation;
  device.pending = PendingRead{};
  operation->Internal = error;
  operation->InternalHigh = bytes;
  Signal(operation->hEvent);
}

}  // namespace standin

using namespace standin;

DWORD GetLastError() { return state().lastError; }

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
  // Devices open for reading and writing, overlapped or not.
  if (!fileName || desiredAccess != (GENERIC_READ | GENERIC_WRITE) ||
      creationDisposition != OPEN_EXISTING ||
      (flagsAndAttributes != 0 && flagsAndAttributes != FILE_FLAG_OVERLAPPED)) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  Host* host = state().host;
  std::unique_ptr<HostDevice> device = host ? host->Open(fileName) : nullptr;
  if (!device) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  HANDLE handle = Keep(
      Kind::kDevice,
      std::make_unique<OpenDevice>(std::move(device), flagsAndAttributes == FILE_FLAG_OVERLAPPED));
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  Event* event = nullptr;
  OpenDevice* device = Start(file, buffer, overlapped, event);
  if (!device) return FALSE;
  const Transfer done =
      device->host->WriteReport(static_cast<const std::uint8_t*>(buffer), bytesToWrite);
  overlapped->Internal = done.ok ? ERROR_SUCCESS : done.error;
  overlapped->InternalHigh = done.ok ? done.bytes : 0;
  event->signalled = true;
  if (!done.ok) return Fail(done.error, FALSE);
  if (bytesWritten) *bytesWritten = done.bytes;
  return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  Event* event = nullptr;
  OpenDevice* device = Start(file, buffer, overlapped, event);
  if (!device) return FALSE;
  device->pending = {overlapped, static_cast<std::uint8_t*>(buffer), bytesToRead};
  // Only a report that the host says is there now is read at once: one that
  // may be there is left to the wait, which watches the descriptor first.
  const ReportReadiness readiness = device->host->WhenReportReady();
  if (readiness.fd >= 0 || readiness.afterMs != 0 || !ReadNow(*device)) {
    event->reader = device;
    return Fail(ERROR_IO_PENDING, FALSE);
  }
  if (overlapped->Internal != ERROR_SUCCESS) {
    return Fail(static_cast<DWORD>(overlapped->Internal), FALSE);
  }
  if (bytesRead) *bytesRead = static_cast<DWORD>(overlapped->InternalHigh);
  return TRUE;
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred,
                         BOOL wait) {
  if (!overlapped || !bytesTransferred) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // An operation that has ended holds its result, which Windows too gives
  // without looking at the handle: it takes the handle only to wait.
  if (overlapped->Internal == kInFlight) {
    OpenDevice* device = FindDevice(file);
    if (!device) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!wait || device->pending.operation != overlapped) {
      return Fail(ERROR_IO_INCOMPLETE, FALSE);
    }
    WaitForRead(*device, INFINITE, false);
  }
  *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (overlapped->Internal != ERROR_SUCCESS) {
    return Fail(static_cast<DWORD>(overlapped->Internal), FALSE);
  }
  return TRUE;
}

BOOL CancelIo(HANDLE file) {
  OpenDevice* device = FindDevice(file);
  if (!device) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (device->pending.operation) Complete(*device, ERROR_OPERATION_ABORTED, 0);
  return TRUE;
}

// Closing a device drops its pending read, as Windows cancels it, and its
// event no longer waits for it.
BOOL CloseHandle(HANDLE object) {
  if (OpenDevice* device = FindDevice(object); device && device->pending.operation) {
    Event* event = FindEvent(device->pending.operation->hEvent);
    if (event && event->reader == device) event->reader = nullptr;
  }
  if (!state().handles.Remove(object, Kind::kDevice) &&
      !state().handles.Remove(object, Kind::kEvent)) {
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  return TRUE;
}
