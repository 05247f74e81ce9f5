/*
 * Checks FindDevices, which goes through the machine's device interfaces and fills a
 * DevicePathList with the paths of the matching units. Each table row builds its own simulated
 * host from InterfaceConfigs and names by index the ones that must be listed; the result is
 * compared in count, order and tail. Open handles are counted afterwards, because looking at an
 * interface involves opening it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_path_list.h"
#include "platform_calls.h"
#include "sim_fixture.h"

namespace portpoll {
namespace {

using sim::InterfaceConfig;
using standin::DetailAnswer;

InterfaceConfig Hid(std::uint16_t vendorId, std::uint16_t productId) {
  InterfaceConfig config;
  config.vendorId = vendorId;
  config.productId = productId;
  return config;
}

InterfaceConfig WithDetailSize(std::uint32_t size) {
  InterfaceConfig config;
  config.detail = DetailAnswer::kReportsSize;
  config.reportedDetailSize = size;
  return config;
}

// Where the path starts in the detail data, in bytes. The size rows step over the edges around it:
// one byte less cuts into the size field, this value leaves no room for a path, and sizeof(WCHAR)
// more holds a lone NUL.
constexpr std::uint32_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

struct DiscoveryCase {
  const char* name;
  std::vector<InterfaceConfig> interfaces;
  std::vector<int> listed;  // indices of the interfaces that must be listed
};

class FindDevicesTest : public SimHostTest {
 protected:
  std::vector<std::wstring> Paths(const DevicePathList& list) {
    std::vector<std::wstring> paths;
    for (DevicePathNode* node = list.head; node; node = node->next) paths.push_back(node->path);
    return paths;
  }
};

// An interface that cannot be read is passed over and the search goes on: each row with a failing
// interface ends in a good unit that must still be listed.
TEST_F(FindDevicesTest, ListsExactlyTheUnitsInEnumerationOrder) {
  InterfaceConfig openFails, attributesFail, detailFails, product0121;
  openFails.openFault = sim::OpenFault::kAtDiscovery;
  attributesFail.attributesFail = true;
  detailFails.detail = DetailAnswer::kFails;
  product0121.productId = 0x0121;

  const DiscoveryCase cases[] = {
      {"no interfaces", {}, {}},
      {"both products", {InterfaceConfig{}, product0121}, {0, 1}},
      {"other products and vendors",
       {Hid(0x1352, 0x0122), Hid(0x1352, 0x011F), Hid(0x1353, 0x0120), Hid(0x046D, 0xC52B),
        Hid(0x2013, 0x5213)},
       {}},
      {"among other devices",
       {Hid(0x046D, 0xC52B), InterfaceConfig{}, Hid(0x1352, 0), product0121},
       {1, 3}},
      {"five units",
       {InterfaceConfig{}, InterfaceConfig{}, product0121, InterfaceConfig{}, InterfaceConfig{}},
       {0, 1, 2, 3, 4}},
      {"cannot be opened", {openFails, InterfaceConfig{}}, {1}},
      {"attributes fail", {attributesFail, InterfaceConfig{}}, {1}},
      {"detail query fails", {InterfaceConfig{}, detailFails, InterfaceConfig{}}, {0, 2}},
      {"detail size 0", {WithDetailSize(0), InterfaceConfig{}}, {1}},
      {"detail size below the size field",
       {WithDetailSize(kPathOffset - 1), InterfaceConfig{}},
       {1}},
      {"detail size without room for a NUL",
       {WithDetailSize(kPathOffset), WithDetailSize(kPathOffset + sizeof(WCHAR) - 1),
        InterfaceConfig{}},
       {2}},
      {"detail size too small for the path",
       {WithDetailSize(kPathOffset + sizeof(WCHAR)), InterfaceConfig{}},
       {1}},
  };
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A host per row, so the indices in listed start at 0 and no unit of an earlier row is found.
    sim::SimHost scenario;
    standin::UseHost(&scenario);
    for (const InterfaceConfig& config : c.interfaces) scenario.Add(config);
    std::vector<std::wstring> expected;
    for (int index : c.listed) expected.push_back(scenario.units()[index]->path);
    {
      // The block ends the list's life before the handles are counted.
      DevicePathList list;
      EXPECT_EQ(FindDevices(list), static_cast<std::int32_t>(expected.size()));
      EXPECT_EQ(Paths(list), expected);
      // tail must be the last node, or null for an empty list, which both sides turn into an empty
      // string.
      EXPECT_EQ(list.tail ? list.tail->path : L"", expected.empty() ? L"" : expected.back());
    }
    EXPECT_EQ(standin::OpenHandleCount(), 0u);
  }
}

TEST_F(FindDevicesTest, OpensEveryReadableInterfaceOnceAndClosesIt) {
  host.Add(InterfaceConfig{});
  host.Add(Hid(0x046D, 0xC52B));
  host.Add(Hid(0x1352, 0x0122));
  DevicePathList list;
  EXPECT_EQ(FindDevices(list), 1);
  // The two devices that do not match count here as well: they are opened once like the unit,
  // though left out of the result.
  for (const auto& unit : host.units()) EXPECT_EQ(unit->opens, 1u);
  EXPECT_EQ(standin::OpenHandleCount(), 0u);
}

TEST_F(FindDevicesTest, NoDeviceInformationSetFindsNothing) {
  host.Add(InterfaceConfig{});
  host.FailListing();
  DevicePathList list;
  EXPECT_EQ(FindDevices(list), 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

// An executable that chose no host runs as on a machine without devices.
TEST(NoHostChosen, FindsNothingAndOpensNothing) {
  // Undoes the choice of a host by an earlier test in this process.
  standin::UseHost(nullptr);
  DevicePathList list;
  EXPECT_EQ(FindDevices(list), 0);
  EXPECT_EQ(list.head, nullptr);
  const HANDLE device = CreateFileW(L"\\\\?\\hid#vid_1352&pid_0120#0", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null.
  EXPECT_EQ(device, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(standin::OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace portpoll
