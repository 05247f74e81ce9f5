// The guest program of the VM test: runs every case and ends with a line
// "N passed, N failed"; exit code 0 when all passed.
#include <cstdio>
#include <cstring>
#include <string>

#include "guest_case.h"

int main(int argc, char** argv) {
  vmcases::Context context;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--portpoll") == 0) context.portpoll = argv[i + 1];
    if (std::strcmp(argv[i], "--udevadm") == 0) context.udevadm = argv[i + 1];
  }
  if (context.portpoll.empty() || context.udevadm.empty()) {
    std::printf("usage: %s --portpoll PROGRAM --udevadm PROGRAM\n", argv[0]);
    return 2;
  }
  std::vector<vmcases::Case> cases;
  for (auto group : {vmcases::PollingCases, vmcases::UdevRuleCases, vmcases::DescriptorCases}) {
    for (vmcases::Case& c : group()) cases.push_back(std::move(c));
  }

  int passed = 0;
  int failed = 0;
  for (const vmcases::Case& c : cases) {
    vmcases::Outcome outcome;
    c.run(context, outcome);
    if (outcome.failures().empty()) {
      ++passed;
      std::printf("PASS %s\n", c.name);
    } else {
      ++failed;
      std::printf("FAIL %s\n", c.name);
      for (const std::string& failure : outcome.failures()) {
        std::printf("  %s\n", failure.c_str());
      }
    }
    std::fflush(stdout);
  }
  std::printf("cases: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
