// The guest program's cases: each plugs emulated devices, runs the program
// under test against them and notes every way the result differs from what
// it expects.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "emulated_unit.h"
#include "target.h"

namespace vmcases {

// What the guest program was given.
struct Context {
  Target target;        // the program under test and how to run it
  std::string udevadm;  // applies the shipped udev rule (Linux)
  std::string rule;     // the shipped udev rule (Linux)
};

class Outcome {
 public:
  void Expect(bool ok, const std::string& what) {
    if (!ok) failures_.push_back(what);
  }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::vector<std::string> failures_;
};

struct Case {
  const char* name;
  std::function<void(const Context&, Outcome&)> run;
};

// Cases for every program under test, and those of the Linux portpoll only.
std::vector<Case> ProgramCases(const Target& target);
std::vector<Case> LinuxNodeCases();
std::vector<Case> HostileCases();
std::vector<Case> DescriptorCases();
std::vector<Case> UdevRuleCases();
std::vector<Case> HeapCases();
// Windows only: the guides' batch examples in Wine's cmd.
std::vector<Case> GuideCases();

// An unprivileged user; its group has the same ID.
constexpr uid_t kUser = 1000;

// A unit that answers after a short while, as a real one does.
rig::emulator::DeviceConfig Unit(std::uint16_t product, std::uint8_t port0, std::uint8_t port1);
// A HID device with the unit's descriptor but other IDs.
rig::emulator::DeviceConfig Other(std::uint16_t vendor, std::uint16_t product);
// A three-button mouse.
rig::emulator::DeviceConfig Mouse();
Units Make(std::initializer_list<rig::emulator::DeviceConfig> configs);

// Plugs the devices in this order, so that each gets the next hidraw node.
// False, with the reason noted, when one cannot be plugged.
bool PlugAll(const Units& units, Outcome& outcome);

// portpoll's texts, each with its line break (tests/support/run_texts.txt).
std::string CountText(int units);
std::string NotFoundText();
std::string CommunicationErrorText(int slot);
std::vector<std::string> Texts(std::initializer_list<std::string> texts);
// A reading line per text.
std::vector<std::string> Lines(std::initializer_list<const char*> lines);
// The whole run's text of a unit polled in slot 0 for so many cycles, from
// its first exchange.
std::string WholeRun(const rig::emulator::DeviceConfig& config, int cycles);
std::vector<std::string> operator+(std::vector<std::string> first,
                                   const std::vector<std::string>& second);

// Runs the Linux portpoll as a user and notes a difference in its output,
// its exit code or a word on its error stream.
void ExpectRunAs(const Context& context, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& texts, int exitCode, Outcome& outcome, uid_t user,
                 const std::vector<gid_t>& groups = {});

}  // namespace vmcases
