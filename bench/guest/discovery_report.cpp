/*
 * Times portpoll's discovery twice on the same unit, before and after plugging in the other
 * devices, and says both medians side by side for comparison.
 */
#include "discovery_report.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pollers.h"
#include "say.h"
#include "timed_run.h"

namespace {

double DiscoverySeconds(const Options& o, rig::emulator::EmulatedUnit& unit) {
  std::vector<double> seconds;
  for (int run = 0; run < 11; ++run) {
    seconds.push_back(TimedRun(PortpollCommand(o, 0), 0, unit).seconds);
  }
  std::sort(seconds.begin(), seconds.end());
  // Of 11 sorted times this is index 5, with five on either side, so a single slow run hardly
  // shifts the result.
  return seconds[seconds.size() / 2];
}

}  // namespace

void ReportDiscovery(const Options& o, rig::emulator::EmulatedUnit& unit) {
  const double alone = DiscoverySeconds(o, unit);
  // Keeps the devices alive through the second timing below.
  std::vector<std::unique_ptr<rig::emulator::EmulatedUnit>> others;
  for (int i = 0; i < o.others; ++i) {
    rig::emulator::DeviceConfig config;
    config.vendorId = 0x1234;
    config.productId = 0x5678;
    others.push_back(std::make_unique<rig::emulator::EmulatedUnit>(config));
    std::string error;
    if (!others.back()->Plug(error)) {
      Say("error", "another device: " + error);
      std::exit(1);
    }
  }
  const double with = DiscoverySeconds(o, unit);
  Say("discovery seconds",
      std::to_string(alone) + " " + std::to_string(with) + " " + std::to_string(o.others));
}
