/*
 * Shared steps of the cases: describing emulated devices, plugging them in, composing the expected
 * texts and checking a run against them. Configurations go through Make() and then PlugAll(), as
 * making a unit does not plug it in. ExpectRunAs() passes its texts through Expected(), so they
 * stay UTF-8 with LF until then.
 */
#include "guest_case.h"

#include <cstdio>

#include "child.h"
#include "expected_bytes.h"
#include "port_levels.h"
#include "run_texts.h"

namespace vmcases {

rig::emulator::DeviceConfig Unit(std::uint16_t product, std::uint8_t port0, std::uint8_t port1) {
  rig::emulator::DeviceConfig config;
  config.productId = product;
  config.ports[0] = port0;
  config.ports[1] = port1;
  config.answerDelay = std::chrono::milliseconds(2);
  return config;
}

rig::emulator::DeviceConfig Other(std::uint16_t vendor, std::uint16_t product) {
  rig::emulator::DeviceConfig config;
  config.vendorId = vendor;
  config.productId = product;
  return config;
}

rig::emulator::DeviceConfig Mouse() {
  rig::emulator::DeviceConfig config = Other(0x046D, 0xC077);
  // Three 1-bit buttons and 5 bits of padding fill one byte, x and y one each: an input report of
  // 3 bytes, with no report ID and no output report.
  config.descriptor = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,  // generic desktop, mouse, application
                       0x09, 0x01, 0xA1, 0x00,              // pointer, physical
                       0x05, 0x09, 0x19, 0x01, 0x29, 0x03,  // buttons 1 to 3
                       0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01,  // three bits
                       0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x03,  // and five of padding
                       0x05, 0x01, 0x09, 0x30, 0x09, 0x31,              // x, y
                       0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02,  // relative bytes
                       0x81, 0x06, 0xC0, 0xC0};
  return config;
}

Units Make(std::initializer_list<rig::emulator::DeviceConfig> configs) {
  Units units;
  for (const rig::emulator::DeviceConfig& config : configs) {
    units.push_back(std::make_unique<rig::emulator::EmulatedUnit>(config));
  }
  return units;
}

// Stops at the first failure, already recorded in the outcome; the units before it are plugged in
// by then, so on false a case has only to return.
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

std::string CountText(int units) { return support::Count(units); }

std::string NotFoundText() { return support::kNotFound; }

std::string CommunicationErrorText(int slot) { return support::Failed(slot); }

std::vector<std::string> Texts(std::initializer_list<std::string> texts) { return texts; }

// Adds the line break itself, unlike Texts(), so a line given with one would end in two.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  std::vector<std::string> texts;
  for (const char* line : lines) texts.push_back(std::string(line) + "\n");
  return texts;
}

// Cycles count from 0 and the slot is always 0, so this fits a run with one unit. The whole run is
// a single text: where Expected() cuts at the first non-ASCII byte, all later lines go with it.
std::string WholeRun(const rig::emulator::DeviceConfig& config, int cycles) {
  std::string text = CountText(1);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    char line[32];
    std::snprintf(line, sizeof(line), "%d,0,%02x,%02x\n", cycle,
                  unitmodel::PortLevel(config.ports, 0, static_cast<std::uint32_t>(cycle)),
                  unitmodel::PortLevel(config.ports, 1, static_cast<std::uint32_t>(cycle)));
    text += line;
  }
  return text;
}

// Both operand types belong to std, so argument-dependent lookup does not search vmcases; code
// outside the namespace needs a using-declaration.
std::vector<std::string> operator+(std::vector<std::string> first,
                                   const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Starts the program directly, without the Wine loader, under the given user and groups; anything
// on standard error fails the check, even when output and exit code match.
void ExpectRunAs(const Context& context, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& texts, int exitCode, Outcome& outcome, uid_t user,
                 const std::vector<gid_t>& groups) {
  rig::process::ChildOptions options = InLocale("C.UTF-8");
  options.user = user;
  options.groups = groups;
  std::vector<std::string> command{context.target.program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const rig::process::ChildResult result = rig::process::RunChild(command, options);
  const std::string out = Expected(context.target, texts, "C.UTF-8");
  std::string call = "portpoll";
  for (const std::string& argument : arguments) call += " " + argument;
  outcome.Expect(result.out == out && result.exitCode == exitCode && result.err.empty(),
                 call + " as user " + std::to_string(user) + ": expected exit " +
                     std::to_string(exitCode) + ", output:\n" + out + "got " + result.Describe());
}

}  // namespace vmcases
