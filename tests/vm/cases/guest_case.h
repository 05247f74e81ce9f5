// The guest program's cases: each plugs emulated devices, runs portpoll
// against them and notes every way the result differs from what it expects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulated_unit.h"

namespace vmcases {

struct Context {
  std::string portpoll;  // the program under test, inside the VM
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

// Plugs the devices in this order, so that each gets the next hidraw node.
// False, with the reason noted, when one cannot be plugged.
bool PlugAll(const std::vector<std::unique_ptr<vmunit::EmulatedUnit>>& units,
             Outcome& outcome);

}  // namespace vmcases
