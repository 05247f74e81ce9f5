// The guest program of the VM tests: runs every case for the program under
// test and ends with a line "N passed, N failed"; exit code 0 when all
// passed.
//   --portpoll PROGRAM --udevadm PROGRAM --rule FILE    the Linux portpoll
//   --exe PROGRAM --ctrl-c-launcher PROGRAM --hid-warm-up PROGRAM
//   --wine LOADER --prefix DIR                          a Windows portpoll.exe
//   --filter PATTERN                                    only the cases it names
//   --list                                              names them, runs none
#include <fnmatch.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "guest_case.h"

namespace {

// Patterns with * and ?, separated by ':', as GoogleTest's filter; one
// that begins with '-' leaves out the cases it matches (names have '-' and
// ':' of their own, which * and ? match). No pattern to take in takes all.
bool Matches(const std::string& filter, const char* name) {
  bool anyIn = false;
  bool in = false;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const std::size_t end = std::min(filter.find(':', start), filter.size());
    const std::string pattern = filter.substr(start, end - start);
    start = end + 1;
    if (pattern.empty()) continue;
    const bool out = pattern[0] == '-';
    if (fnmatch(pattern.c_str() + (out ? 1 : 0), name, 0) == 0) {
      if (out) return false;
      in = true;
    }
    anyIn = anyIn || !out;
  }
  return in || !anyIn;
}

}  // namespace

int main(int argc, char** argv) {
  vmcases::Context context;
  std::string filter;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--list") {
      list = true;
      continue;
    }
    if (++i == argc) break;
    if (option == "--filter") filter = argv[i];
    if (option == "--portpoll" || option == "--exe") context.target.program = argv[i];
    if (option == "--wine") context.target.wine = argv[i];
    if (option == "--ctrl-c-launcher") context.target.ctrlCLauncher = argv[i];
    if (option == "--hid-warm-up") context.target.hidWarmUp = argv[i];
    if (option == "--prefix") context.target.prefix = argv[i];
    if (option == "--udevadm") context.udevadm = argv[i];
    if (option == "--rule") context.rule = argv[i];
  }
  const bool windows = context.target.Windows() && !context.target.prefix.empty() &&
                       !context.target.ctrlCLauncher.empty() && !context.target.hidWarmUp.empty();
  const bool linux = !context.target.Windows() && !context.udevadm.empty() && !context.rule.empty();
  if (context.target.program.empty() || (!windows && !linux)) {
    std::printf(
        "usage: %s --portpoll PROGRAM --udevadm PROGRAM --rule FILE\n"
        "       %s --exe PROGRAM --ctrl-c-launcher PROGRAM --hid-warm-up PROGRAM\n"
        "         --wine LOADER --prefix DIR\n"
        "       either with [--filter PATTERN] [--list]\n",
        argv[0], argv[0]);
    return 2;
  }
  std::vector<vmcases::Case> cases = vmcases::ProgramCases(context.target);
  if (windows) {
    for (vmcases::Case& c : vmcases::GuideCases()) cases.push_back(std::move(c));
  }
  if (linux) {
    for (auto group : {vmcases::LinuxNodeCases, vmcases::HostileCases, vmcases::UdevRuleCases,
                       vmcases::DescriptorCases, vmcases::HeapCases}) {
      for (vmcases::Case& c : group()) cases.push_back(std::move(c));
    }
  }

  std::vector<vmcases::Case> chosen;
  for (vmcases::Case& c : cases) {
    if (Matches(filter, c.name)) chosen.push_back(std::move(c));
  }
  // A filter that names nothing is a mistake, not a pass.
  if (chosen.empty()) {
    std::printf("no case matches the filter '%s'\n", filter.c_str());
    return 1;
  }
  if (list) {
    for (const vmcases::Case& c : chosen) std::printf("%s\n", c.name);
    return 0;
  }
  if (!filter.empty()) {
    std::printf("filter '%s': %zu of %zu cases\n", filter.c_str(), chosen.size(), cases.size());
  }

  int passed = 0;
  int failed = 0;
  for (const vmcases::Case& c : chosen) {
    // Names the case that a limit of the VM's stops.
    std::printf("RUN %s\n", c.name);
    std::fflush(stdout);
    vmcases::Outcome outcome;
    const auto started = std::chrono::steady_clock::now();
    c.run(context, outcome);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (outcome.failures().empty()) {
      ++passed;
      std::printf("PASS %s (%.1f s)\n", c.name, seconds);
    } else {
      ++failed;
      std::printf("FAIL %s (%.1f s)\n", c.name, seconds);
      for (const std::string& failure : outcome.failures()) {
        std::printf("  %s\n", failure.c_str());
      }
    }
    std::fflush(stdout);
  }
  std::printf("%s: %d passed, %d failed\n", context.target.Windows() ? "windows" : "linux", passed,
              failed);
  return failed == 0 ? 0 : 1;
}
