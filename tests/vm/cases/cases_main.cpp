// The guest program of the VM tests: runs every case for the program under
// test and ends with a line "N passed, N failed"; exit code 0 when all
// passed.
//   --portpoll PROGRAM --udevadm PROGRAM --rule FILE    the Linux portpoll
//   --exe PROGRAM --ctrl-c-launcher PROGRAM --hid-warm-up PROGRAM
//   --wine LOADER --prefix DIR                          a Windows portpoll.exe
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "guest_case.h"

int main(int argc, char** argv) {
  vmcases::Context context;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--portpoll" || option == "--exe") context.target.program = argv[i + 1];
    if (option == "--wine") context.target.wine = argv[i + 1];
    if (option == "--ctrl-c-launcher") context.target.ctrlCLauncher = argv[i + 1];
    if (option == "--hid-warm-up") context.target.hidWarmUp = argv[i + 1];
    if (option == "--prefix") context.target.prefix = argv[i + 1];
    if (option == "--udevadm") context.udevadm = argv[i + 1];
    if (option == "--rule") context.rule = argv[i + 1];
  }
  const bool windows = context.target.Windows() && !context.target.prefix.empty() &&
                       !context.target.ctrlCLauncher.empty() && !context.target.hidWarmUp.empty();
  const bool linux = !context.target.Windows() && !context.udevadm.empty() && !context.rule.empty();
  if (context.target.program.empty() || (!windows && !linux)) {
    std::printf("usage: %s --portpoll PROGRAM --udevadm PROGRAM --rule FILE\n"
                "       %s --exe PROGRAM --ctrl-c-launcher PROGRAM --hid-warm-up PROGRAM\n"
                "         --wine LOADER --prefix DIR\n",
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

  int passed = 0;
  int failed = 0;
  for (const vmcases::Case& c : cases) {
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
