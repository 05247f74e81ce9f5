// Reports that a host passes over: the read stays pending and its wait goes
// on, within the exchange's limit, whether the reports are there at once or
// make a descriptor readable.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "device_link.h"
#include "host.h"
#include "poll_command.h"

namespace portpoll {
namespace {

constexpr wchar_t kPath[] = L"/passing-over/0";

// A unit's 64 bytes of input and output without report IDs.
const std::vector<std::uint8_t> kUnitDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
    0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};

// Passes over a number of reports before each answer, or every report when
// that number is negative; the reports are there at once or behind a
// readable pipe.
class PassingDevice : public standin::HostDevice {
 public:
  PassingDevice(int passOver, int readable) : passOver_(passOver), readable_(readable) {}

  bool Identity(standin::DeviceIdentity& identity) override {
    identity = {0x1352, 0x0120, 0};
    return true;
  }
  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    descriptor = kUnitDescriptor;
    return true;
  }
  standin::Transfer WriteReport(const std::uint8_t*, std::uint32_t length) override {
    passed_ = 0;
    return {true, length, 0};
  }
  standin::ReportReadiness WhenReportReady() override {
    return readable_ >= 0 ? standin::ReportReadiness{readable_, -1} : standin::ReportReadiness{};
  }
  standin::Transfer ReadReport(std::uint8_t* buffer, std::uint32_t capacity) override {
    if (passOver_ < 0 || passed_ < passOver_) {
      ++passed_;
      return {false, 0, 0, true};
    }
    std::fill(buffer, buffer + capacity, 0);
    buffer[1] = 0x20;
    buffer[2] = 0x5A;
    return {true, capacity, 0};
  }

 private:
  int passOver_;
  int readable_;
  int passed_ = 0;
};

class PassingHost : public standin::Host {
 public:
  PassingHost(int passOver, int readable) : passOver_(passOver), readable_(readable) {}
  bool ListInterfaces(std::vector<standin::HostInterface>& interfaces) override {
    interfaces.push_back({kPath});
    return true;
  }
  std::unique_ptr<standin::HostDevice> Open(const std::wstring&) override {
    return std::make_unique<PassingDevice>(passOver_, readable_);
  }

 private:
  int passOver_;
  int readable_;
};

TEST(PassedOverReports, TheWaitGoesOnWithinTheLimit) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const char byte = 1;
  ASSERT_EQ(write(pipeEnds[1], &byte, 1), 1);  // stays readable
  const struct {
    int passOver;
    bool behindPipe;
    bool answered;
  } cases[] = {{3, false, true}, {3, true, true}, {-1, false, false}, {-1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "passing over " << c.passOver
                                    << (c.behindPipe ? ", behind a pipe" : ", at once"));
    PassingHost host(c.passOver, c.behindPipe ? pipeEnds[0] : -1);
    standin::UseHost(&host);
    {
      std::uint8_t command[kPayloadSize];
      std::uint8_t reply[kPayloadSize] = {};
      SetPollCommand(command);
      DeviceLink link;
      ASSERT_TRUE(link.Open(kPath));
      // Twice: the second exchange must not be cut short by the first's.
      for (int exchange = 0; exchange < 2; ++exchange) {
        EXPECT_EQ(link.Exchange(command, reply), c.answered);
        EXPECT_EQ(reply[1], c.answered ? 0x5A : 0x00);
      }
    }
    EXPECT_EQ(standin::OpenHandleCount(), 0u);
    standin::UseHost(nullptr);
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
}  // namespace portpoll
