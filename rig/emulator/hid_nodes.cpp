/*
 * Looks devices up by reading sysfs folders: FindNode matches a device's unique text against each
 * hidraw entry, and FindWithin repeats a search like that until it finds something or time runs
 * out.
 */
#include "hid_nodes.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "wait_until.h"

namespace rig::emulator {

constexpr char kHidrawClass[] = "/sys/class/hidraw";

std::string FindWithin(const std::function<std::string()>& find, std::chrono::seconds wait) {
  std::string found;
  // The lambda keeps the last result, so running out of time returns an empty string.
  rig::process::WaitUntil([&find, &found] { return !(found = find()).empty(); }, wait,
                          std::chrono::milliseconds(10));
  return found;
}

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  // A folder that cannot be opened counts as empty, so a repeated search simply tries again.
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  return names;
}

std::string FindNode(const std::string& uniq) {
  for (const std::string& node : Entries(kHidrawClass)) {
    std::ifstream uevent(std::string(kHidrawClass) + "/" + node + "/device/uevent");
    std::string path = "/dev/" + node;
    for (std::string line; std::getline(uevent, line);) {
      // The whole line must match, so a uniq ending in 0001 does not find one ending in 00010.
      if (line == "HID_UNIQ=" + uniq && access(path.c_str(), F_OK) == 0) return path;
    }
  }
  return "";
}

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace rig::emulator
