// portpoll against emulated units, through the kernel's uhid, hid and
// hidraw: discovery, exchanges, unplugging and permissions.
#include <sys/stat.h>

#include <initializer_list>

#include "guest_case.h"
#include "portpoll_run.h"

namespace vmcases {
namespace {

using vmunit::EmulatedUnit;
using vmunit::UnitSpec;
using Units = std::vector<std::unique_ptr<EmulatedUnit>>;

constexpr uid_t kUser = 1000;
const std::string kNotFound = "USB-IO2が見つかりません\n";

std::string Count(int units) { return "USB-IO2の接続数 " + std::to_string(units) + "個\n"; }

std::string CommunicationError(int slot) {
  return "USB-IO2(" + std::to_string(slot) + ")と通信中にエラーが発生しました\n";
}

std::string Text(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

UnitSpec Unit(std::uint16_t product, std::uint8_t port0, std::uint8_t port1) {
  UnitSpec spec;
  spec.productId = product;
  spec.ports[0] = port0;
  spec.ports[1] = port1;
  return spec;
}

UnitSpec Other(std::uint16_t vendor, std::uint16_t product) {
  UnitSpec spec;
  spec.vendorId = vendor;
  spec.productId = product;
  return spec;
}

Units Make(std::initializer_list<UnitSpec> specs) {
  Units units;
  for (const UnitSpec& spec : specs) units.push_back(std::make_unique<EmulatedUnit>(spec));
  return units;
}

void ExpectRun(const Context& context, const std::vector<std::string>& arguments,
               const std::string& out, int exitCode, Outcome& outcome, uid_t user = 0) {
  const RunResult result = RunProgram(context.portpoll, arguments, user);
  std::string call = "portpoll";
  for (const std::string& argument : arguments) call += " " + argument;
  outcome.Expect(result.out == out && result.exitCode == exitCode && result.err.empty(),
                 call + ": expected exit " + std::to_string(exitCode) + ", output:\n" + out +
                     "got " + Describe(result));
}

// Nine other HID devices take hidraw0 to hidraw8, so that the units get
// hidraw9 and hidraw10, which sort the other way round as text.
void UnitsInNodeOrder(const Context& context, Outcome& outcome) {
  Units units = Make({Other(0x1352, 0x0122), Other(0x1234, 0x0120)});
  for (int i = 0; i < 7; ++i) units.push_back(std::make_unique<EmulatedUnit>(Other(0x1234, 0x0001)));
  units.push_back(std::make_unique<EmulatedUnit>(Unit(0x0120, 0x01, 0xA0)));
  units.push_back(std::make_unique<EmulatedUnit>(Unit(0x0121, 0x80, 0x3C)));
  if (!PlugAll(units, outcome)) return;
  outcome.Expect(units[9]->NodePath() == "/dev/hidraw9" && units[10]->NodePath() == "/dev/hidraw10",
                 "the units were to be hidraw9 and hidraw10, got " + units[9]->NodePath() +
                     " and " + units[10]->NodePath());

  ExpectRun(context, {}, Count(2), 0, outcome);
  ExpectRun(context, {"/s0", "/s1", "/c3"},
            Count(2) + Text({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d",
                             "2,0,04,a2", "2,1,02,3e"}),
            0, outcome);
}

void StaleReportsBeforeEachAnswer(const Context& context, Outcome& outcome) {
  UnitSpec spec = Unit(0x0120, 0x0F, 0xF0);
  spec.staleReports = 2;
  Units units = Make({spec});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/c3"}, Count(1) + Text({"0,0,0f,f0", "1,0,1e,f1", "2,0,3c,f2"}), 0,
            outcome);
  outcome.Expect(units[0]->Exchanges() == 3,
                 "the unit answered " + std::to_string(units[0]->Exchanges()) + " exchanges, not 3");
}

// Input reports that start with report ID 1 come from hidraw with that byte.
void NumberedInputReports(const Context& context, Outcome& outcome) {
  UnitSpec spec = Unit(0x0121, 0x55, 0x00);
  spec.descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                     0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02,   // output, no ID
                     0x85, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0};        // input, ID 1
  spec.inputReportId = 1;
  Units units = Make({spec});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/c2"}, Count(1) + Text({"0,0,55,00", "1,0,aa,01"}), 0, outcome);
}

void UnpluggedMidRun(const Context& context, Outcome& outcome) {
  const struct {
    vmunit::Unplug when;
    const char* failing;
  } cases[] = {{vmunit::Unplug::kInsteadOfAnswer, "read"},
               {vmunit::Unplug::kAfterAnswer, "write"}};
  for (const auto& c : cases) {
    UnitSpec gone = Unit(0x0121, 0x80, 0x3C);
    gone.unplug = c.when;
    // Cycle 5 reads no answer, or writes to no device.
    gone.unplugAtExchange = c.when == vmunit::Unplug::kInsteadOfAnswer ? 6 : 5;
    Units units = Make({Unit(0x0120, 0x01, 0xA0), gone});
    if (!PlugAll(units, outcome)) return;
    const RunResult result = RunProgram(context.portpoll, {"/s0", "/s1", "/c10"});
    const std::string expected =
        Count(2) + Text({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d", "2,0,04,a2",
                         "2,1,02,3e", "3,0,08,a3", "3,1,04,3f", "4,0,10,a4", "4,1,08,40",
                         "5,0,20,a5"}) +
        CommunicationError(1);
    outcome.Expect(result.out == expected && result.exitCode == 2 && result.err.empty(),
                   std::string("unplugged so that the ") + c.failing + " fails: got " +
                       Describe(result));
  }
}

void TooFewUnitsForTheSlot(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 1, 2), Unit(0x0121, 3, 4), Unit(0x0120, 5, 6)});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/s3", "/c1"}, kNotFound, 1, outcome);
}

// Others may read the first unit's node but not write it; the second's is
// open to everyone. The user sees the second unit only, in slot 0.
void NodeTheUserCannotOpen(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 0x01, 0xA0), Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  outcome.Expect(chmod(units[0]->NodePath().c_str(), 0644) == 0 &&
                     chmod(units[1]->NodePath().c_str(), 0666) == 0,
                 "chmod of the nodes failed");
  ExpectRun(context, {"/c1"}, Count(1) + Text({"0,0,80,3c"}), 0, outcome, kUser);
  ExpectRun(context, {"/s1"}, kNotFound, 1, outcome, kUser);
}

}  // namespace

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

std::vector<Case> PollingCases() {
  return {
      {"two units and other HID devices: count and lines in node order", UnitsInNodeOrder},
      {"reports with another echo byte before each answer", StaleReportsBeforeEachAnswer},
      {"a unit that numbers its input reports", NumberedInputReports},
      {"a unit unplugged in cycle 5", UnpluggedMidRun},
      {"/s3 with three units", TooFewUnitsForTheSlot},
      {"a node the user cannot open", NodeTheUserCannotOpen},
  };
}

}  // namespace vmcases
