// Where the stand-in's devices come from. A host lists the present HID
// interfaces and opens them; the stand-in turns that into the Windows calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standin {

// What the detail query of an interface answers. Real hosts always give the
// path; the other answers let a simulated host misbehave as a driver might.
enum class DetailAnswer {
  kPath,         // the size of the record with the path, then the path
  kFails,        // the right size, but the query with the buffer fails
  kReportsSize,  // reportedSize instead of the right size
};

struct HostInterface {
  std::wstring path;
  DetailAnswer detail = DetailAnswer::kPath;
  std::uint32_t reportedSize = 0;
};

struct DeviceIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t version = 0;
};

// Outcome of a report transfer: ok with the bytes moved, or a failure with
// the Windows error code the stand-in leaves for GetLastError. A read may
// also take a report that is none for the caller: passed over, the read
// stays pending and its wait goes on.
struct Transfer {
  bool ok = false;
  std::uint32_t bytes = 0;
  std::uint32_t error = 0;
  bool passedOver = false;
};

// When a device has an input report to hand over: now, once a descriptor
// turns readable, after a delay, or never. With a descriptor and a delay of
// 0, a report may be there now, and a read that finds none passes over at
// once, without blocking: the stand-in then reads before the descriptor
// turns readable only where a wait has no time left to watch it.
struct ReportReadiness {
  int fd = -1;      // readable when a report has come; -1 for none
  int afterMs = 0;  // a report is there after this many ms; -1 for never
};

class HostDevice {
 public:
  virtual ~HostDevice() = default;
  virtual bool Identity(DeviceIdentity& identity) = 0;
  // The HID report descriptor; false when the device does not give one.
  virtual bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) = 0;
  // One output report, byte 0 its report ID.
  virtual Transfer WriteReport(const std::uint8_t* report, std::uint32_t length) = 0;
  // Asked before each read; the stand-in waits accordingly, without
  // holding the thread in the host.
  virtual ReportReadiness WhenReportReady() = 0;
  // One input report, byte 0 its report ID (0 when unnumbered); called once
  // WhenReportReady says a report is there.
  virtual Transfer ReadReport(std::uint8_t* buffer, std::uint32_t capacity) = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // The present HID interfaces in enumeration order; false when the host
  // cannot list them at all.
  virtual bool ListInterfaces(std::vector<HostInterface>& interfaces) = 0;
  // Opens an interface for reading and writing; null when it cannot.
  virtual std::unique_ptr<HostDevice> Open(const std::wstring& path) = 0;
};

// Makes host the one that the stand-in's calls reach from now on; each
// executable chooses its own where it starts. Null, as before any choice,
// is a machine without devices: no interface listed, none opened. The host
// must outlive its use; handles it opened must be closed first.
void UseHost(Host* host);

// Handles of the stand-in that are open now: devices and information sets.
std::size_t OpenHandleCount();

}  // namespace standin
