#include "guest_case.h"

#include "portpoll_run.h"

namespace vmcases {

vmunit::UnitSpec Unit(std::uint16_t product, std::uint8_t port0, std::uint8_t port1) {
  vmunit::UnitSpec config;
  config.productId = product;
  config.ports[0] = port0;
  config.ports[1] = port1;
  return config;
}

vmunit::UnitSpec Other(std::uint16_t vendor, std::uint16_t product) {
  vmunit::UnitSpec config;
  config.vendorId = vendor;
  config.productId = product;
  return config;
}

Units Make(std::initializer_list<vmunit::UnitSpec> specs) {
  Units units;
  for (const vmunit::UnitSpec& config : specs) {
    units.push_back(std::make_unique<vmunit::EmulatedUnit>(config));
  }
  return units;
}

bool PlugAll(const Units& units, Outcome& outcome) {
  for (const auto& unit : units) {
    std::string error;
    if (!unit->Plug(error)) {
      outcome.Expect(false, "plugging a device failed: " + error);
      return false;
    }
  }
  return true;
}

std::string CountText(int units) { return "USB-IO2の接続数 " + std::to_string(units) + "個\n"; }

std::string NotFoundText() { return "USB-IO2が見つかりません\n"; }

std::string CommunicationErrorText(int slot) {
  return "USB-IO2(" + std::to_string(slot) + ")と通信中にエラーが発生しました\n";
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

void ExpectRun(const Context& context, const std::vector<std::string>& arguments,
               const std::string& out, int exitCode, Outcome& outcome, uid_t user,
               const std::vector<gid_t>& groups) {
  const RunResult result = RunProgram(context.portpoll, arguments, user, groups);
  std::string call = "portpoll";
  for (const std::string& argument : arguments) call += " " + argument;
  if (user != 0) call += " as user " + std::to_string(user);
  outcome.Expect(result.out == out && result.exitCode == exitCode && result.err.empty(),
                 call + ": expected exit " + std::to_string(exitCode) + ", output:\n" + out +
                     "got " + Describe(result));
}

}  // namespace vmcases
