// Finding the hidraw node the kernel gave a device, for either transport,
// and the small file-system helpers of the emulator.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace rig::emulator {

// Calls find every 10 ms until it gives a non-empty answer or time is up
// (wait times the machine's time scale).
std::string FindWithin(const std::function<std::string()>& find,
                       std::chrono::seconds wait = std::chrono::seconds(20));

// The names in a folder, without those that start with a dot.
std::vector<std::string> Entries(const std::string& directory);

// /dev/hidrawN of the HID device with this uniq, once devtmpfs has it.
std::string FindNode(const std::string& uniq);

std::string ErrnoText(const std::string& what);

}  // namespace rig::emulator
