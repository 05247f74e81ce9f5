// The descriptor table of the unit tests, held against the kernel itself:
// what the parser refuses, the kernel's HID core must refuse too, and what
// it takes, the kernel must start, numbering input reports alike.
#include <algorithm>

#include "guest_case.h"
#include "report_descriptor_cases.h"

namespace vmcases {
namespace {

// Over uhid the kernel takes reports of up to 4095 bytes, over USB up to
// 16383; the table follows USB, so its longer reports are not for uhid.
constexpr std::uint16_t kLongestUhidReport = 4095 + 1;

void KernelAgreesWithTheTable(const Context&, Outcome& outcome) {
  for (const support::descriptor_cases::Case& c : support::descriptor_cases::Cases()) {
    // uhid takes no empty descriptor.
    if (c.bytes.empty()) continue;
    if (c.accepted && std::max({c.input, c.output, c.feature}) > kLongestUhidReport) continue;
    bool accepted = false;
    bool inputNumbered = false;
    std::string error;
    if (!rig::emulator::KernelAccepts(c.bytes, accepted, inputNumbered, error)) {
      outcome.Expect(false, std::string(c.name) + ": " + error);
      continue;
    }
    outcome.Expect(accepted == c.accepted, std::string(c.name) + ": the kernel " +
                                               (accepted ? "takes" : "refuses") + " it");
    outcome.Expect(!accepted || inputNumbered == c.inputNumbered,
                   std::string(c.name) + ": the kernel numbers input reports " +
                       (inputNumbered ? "" : "not ") + "there");
  }
}

}  // namespace

std::vector<Case> DescriptorCases() {
  return {
      {"the kernel refuses and numbers as the descriptor table says", KernelAgreesWithTheTable}};
}

}  // namespace vmcases
