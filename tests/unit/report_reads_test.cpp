// A host whose descriptor may have a report, as a hidraw node: the stand-in
// reads it once the descriptor is readable, never before, so that no read
// has to find nothing; only a wait with no time left reads at once, where a
// look at the descriptor first would cost one more call.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "platform_calls.h"

namespace {

constexpr wchar_t kPath[] = L"/reads/0";
constexpr DWORD kReportLength = 65;

// Counts the host's reads; each finds a report when the pipe holds a byte.
class PipeDevice : public standin::HostDevice {
 public:
  PipeDevice(int readable, int& reads) : readable_(readable), reads_(reads) {}
  bool Identity(standin::DeviceIdentity& identity) override {
    identity = {};
    return true;
  }
  bool ReportDescriptor(std::vector<std::uint8_t>&) override { return false; }
  standin::Transfer WriteReport(const std::uint8_t*, std::uint32_t length) override {
    return {true, length, 0};
  }
  standin::ReportReadiness WhenReportReady() override { return {readable_, 0}; }
  standin::Transfer ReadReport(std::uint8_t*, std::uint32_t capacity) override {
    ++reads_;
    char byte;
    if (read(readable_, &byte, 1) != 1) return {false, 0, 0, true};
    return {true, capacity, 0};
  }

 private:
  int readable_;
  int& reads_;
};

class PipeHost : public standin::Host {
 public:
  explicit PipeHost(int readable) : readable_(readable) {}
  bool ListInterfaces(std::vector<standin::HostInterface>& interfaces) override {
    interfaces.push_back({kPath});
    return true;
  }
  std::unique_ptr<standin::HostDevice> Open(const std::wstring&) override {
    return std::make_unique<PipeDevice>(readable_, reads);
  }
  int reads = 0;

 private:
  int readable_;
};

// A unit on a pipe, with a read of it started and pending; closed at the
// end, what the case left open.
class PendingRead {
 public:
  explicit PendingRead(bool reportThere) {
    EXPECT_EQ(pipe2(ends_, O_NONBLOCK), 0);
    if (reportThere) {
      EXPECT_EQ(write(ends_[1], "r", 1), 1);
    }
    host_ = std::make_unique<PipeHost>(ends_[0]);
    standin::UseHost(host_.get());
    device = CreateFileW(kPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
    EXPECT_NE(device, INVALID_HANDLE_VALUE);
    done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    operation_.hEvent = done;
    EXPECT_FALSE(ReadFile(device, report_, kReportLength, nullptr, &operation_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }
  ~PendingRead() {
    if (device) {
      CancelIo(device);
      CloseHandle(device);
    }
    CloseHandle(done);
    standin::UseHost(nullptr);
    close(ends_[0]);
    close(ends_[1]);
  }
  PendingRead(const PendingRead&) = delete;
  PendingRead& operator=(const PendingRead&) = delete;

  int Reads() const { return host_->reads; }

  HANDLE device = nullptr;
  HANDLE done = nullptr;

 private:
  int ends_[2] = {-1, -1};
  std::unique_ptr<PipeHost> host_;
  OVERLAPPED operation_{};
  std::uint8_t report_[kReportLength] = {};
};

bool apcRan = false;
void NoteApc(ULONG_PTR) { apcRan = true; }

TEST(ReportReads, ReadOnlyWhatTheDescriptorSaysIsThereUnlessNoTimeIsLeft) {
  const struct {
    const char* what;
    bool reportThere;
    DWORD waitMs;
    bool apcQueued;
    DWORD woken;
    int reads;
  } cases[] = {
      {"there, time left", true, 1000, false, WAIT_OBJECT_0, 1},
      {"not there, time left", false, 20, false, WAIT_TIMEOUT, 0},
      {"there, no time left", true, 0, false, WAIT_OBJECT_0, 1},
      {"not there, no time left", false, 0, false, WAIT_TIMEOUT, 1},
      {"there, no time left, an APC queued", true, 0, true, WAIT_IO_COMPLETION, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PendingRead read(c.reportThere);
    EXPECT_EQ(read.Reads(), 0) << "a read as the operation starts";
    apcRan = false;
    if (c.apcQueued) QueueUserAPC(NoteApc, GetCurrentThread(), 0);
    EXPECT_EQ(WaitForSingleObjectEx(read.done, c.waitMs, TRUE), c.woken);
    EXPECT_EQ(read.Reads(), c.reads);
    EXPECT_EQ(apcRan, c.apcQueued);
  }
}

// The event of a read that its device's close dropped is an event like any
// other: a wait on it waits, and reaches no device.
TEST(ReportReads, ClosingADeviceWithItsReadPendingLeavesItsEventUnsignalled) {
  PendingRead read(true);
  EXPECT_TRUE(CloseHandle(read.device));
  read.device = nullptr;
  EXPECT_EQ(WaitForSingleObjectEx(read.done, 20, FALSE), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(read.Reads(), 0);
}

}  // namespace
