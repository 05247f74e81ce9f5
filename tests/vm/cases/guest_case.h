// The guest program's cases: each plugs emulated devices, runs portpoll
// against them and notes every way the result differs from what it expects.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "emulated_unit.h"

namespace vmcases {

// Programs inside the VM.
struct Context {
  std::string portpoll;  // the program under test
  std::string udevadm;   // applies the shipped udev rule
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

std::vector<Case> PollingCases();
std::vector<Case> DescriptorCases();
std::vector<Case> UdevRuleCases();

using Units = std::vector<std::unique_ptr<vmunit::EmulatedUnit>>;

// An unprivileged user; its group has the same ID.
constexpr uid_t kUser = 1000;

vmunit::UnitSpec Unit(std::uint16_t product, std::uint8_t port0, std::uint8_t port1);
// A HID device with the unit's descriptor but other IDs.
vmunit::UnitSpec Other(std::uint16_t vendor, std::uint16_t product);
Units Make(std::initializer_list<vmunit::UnitSpec> specs);

// Plugs the devices in this order, so that each gets the next hidraw node.
// False, with the reason noted, when one cannot be plugged.
bool PlugAll(const Units& units, Outcome& outcome);

// portpoll's texts and lines, each line with its line break.
std::string CountText(int units);
std::string NotFoundText();
std::string CommunicationErrorText(int slot);
std::string Lines(std::initializer_list<const char*> lines);

// Runs portpoll and notes a difference in its output, its exit code or a
// word on its error stream.
void ExpectRun(const Context& context, const std::vector<std::string>& arguments,
               const std::string& out, int exitCode, Outcome& outcome, uid_t user = 0,
               const std::vector<gid_t>& groups = {});

}  // namespace vmcases
