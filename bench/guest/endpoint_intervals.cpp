#include "endpoint_intervals.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <vector>

#include "say.h"

namespace {

// The count of endpoints the interface declares, which sysfs writes in hex.
std::size_t DeclaredEndpoints(const std::string& interface) {
  std::ifstream count(interface + "/bNumEndpoints");
  std::size_t declared = 0;
  count >> std::hex >> declared;
  return declared;
}

}  // namespace

void SayEndpointIntervals(const std::string& node) {
  const std::string interface =
      "/sys/class/hidraw/" + node.substr(node.rfind('/') + 1) + "/device/..";
  const std::size_t declared = std::max<std::size_t>(DeclaredEndpoints(interface), 1);
  std::vector<std::string> endpoints;
  // The interface's endpoint folders may come a moment after the node, and
  // one after the other.
  for (int wait = 0; endpoints.size() < declared && wait < 100; ++wait) {
    endpoints.clear();
    if (DIR* folder = opendir(interface.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        if (std::string(entry->d_name).rfind("ep_", 0) == 0) endpoints.push_back(entry->d_name);
      }
      closedir(folder);
    }
    if (endpoints.size() < declared) usleep(10000);
  }
  std::sort(endpoints.begin(), endpoints.end());
  std::string text;
  for (const std::string& endpoint : endpoints) {
    std::ifstream interval(interface + "/" + endpoint + "/interval");
    std::string value;
    if (std::getline(interval, value)) text += " " + endpoint + " " + value;
  }
  Say("interval usb", text.empty() ? "unknown" : text.substr(1));
}
