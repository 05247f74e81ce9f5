/*
 * Fills an Options from pairs of a key and its value, leaving the defaults of keys not given, then
 * checks that the required paths are set and that the counts which must be positive are. A key
 * given twice keeps its last value, and a refusal may leave earlier pairs already stored.
 */
#include "bench_options.h"

#include <cstdio>
#include <cstdlib>

bool ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--portpoll") o.portpoll = value;
    else if (key == "--hidapi") o.hidapi = value;
    else if (key == "--bare") o.bare = value;
    else if (key == "--strace") o.strace = value;
    else if (key == "--exchanges") o.exchanges = std::atol(value.c_str());
    else if (key == "--rounds") o.rounds = std::atoi(value.c_str());
    else if (key == "--traced") o.traced = std::atol(value.c_str());
    else if (key == "--others") o.others = std::atoi(value.c_str());
    else if (key == "--count") o.count = std::atoi(value.c_str());
    else if (key == "--exe-x64") o.exeX64 = value;
    else if (key == "--hidapi-x64") o.hidapiX64 = value;
    else if (key == "--wine-x64") o.wineX64 = value;
    else if (key == "--exe-x86") o.exeX86 = value;
    else if (key == "--hidapi-x86") o.hidapiX86 = value;
    else if (key == "--wine-x86") o.wineX86 = value;
    else if (key == "--prefix") o.prefix = value;
    else if (key == "--transport" && (value == "uhid" || value == "usb")) {
      // Other transport names fail the condition above and so end in the final else, refused like
      // an unknown key.
      o.transport =
          value == "usb" ? rig::emulator::Transport::kUsbGadget : rig::emulator::Transport::kUhid;
    } else return false;
  }
  // atol and atoi turn text that is no number into 0, so "--rounds x" is refused here.
  return !o.portpoll.empty() && !o.hidapi.empty() && !o.bare.empty() && !o.strace.empty() &&
         o.exchanges > 0 && o.rounds > 0 && o.traced > 0;
}

void PrintUsage(const char* program) {
  std::printf(
      "usage: %s --portpoll P --hidapi P --bare P --strace P "
      "[--exchanges N] [--rounds N] [--traced N] [--transport uhid|usb] "
      "[--others N] [--count N] [--prefix P [--exe-x64 P [--hidapi-x64 P] --wine-x64 P] "
      "[--exe-x86 P [--hidapi-x86 P] --wine-x86 P]]\n",
      program);
}
