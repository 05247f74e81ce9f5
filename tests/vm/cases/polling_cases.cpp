// portpoll against emulated units, through the kernel's uhid, hid and
// hidraw: discovery, exchanges, unplugging and permissions.
#include <sys/stat.h>

#include "guest_case.h"

namespace vmcases {
namespace {

// Nine other HID devices take hidraw0 to hidraw8, so that the units get
// hidraw9 and hidraw10, which sort the other way round as text.
void UnitsInNodeOrder(const Context& context, Outcome& outcome) {
  const vmunit::UnitSpec filler = Other(0x1234, 0x0001);
  Units units = Make({Other(0x1352, 0x0122), Other(0x1234, 0x0120), filler, filler, filler, filler,
                      filler, filler, filler, Unit(0x0120, 0x01, 0xA0), Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  outcome.Expect(units[9]->NodePath() == "/dev/hidraw9" && units[10]->NodePath() == "/dev/hidraw10",
                 "the units were to be hidraw9 and hidraw10, got " + units[9]->NodePath() +
                     " and " + units[10]->NodePath());

  ExpectRun(context, {}, CountText(2), 0, outcome);
  ExpectRun(context, {"/s0", "/s1", "/c3"},
            CountText(2) + Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d", "2,0,04,a2",
                                  "2,1,02,3e"}),
            0, outcome);
}

void StaleReportsBeforeEachAnswer(const Context& context, Outcome& outcome) {
  vmunit::UnitSpec config = Unit(0x0120, 0x0F, 0xF0);
  config.staleReports = 2;
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/c3"}, CountText(1) + Lines({"0,0,0f,f0", "1,0,1e,f1", "2,0,3c,f2"}), 0,
            outcome);
  outcome.Expect(
      units[0]->Exchanges() == 3,
      "the unit answered " + std::to_string(units[0]->Exchanges()) + " exchanges, not 3");
}

// Input reports that start with report ID 1 come from hidraw with that byte.
void NumberedInputReports(const Context& context, Outcome& outcome) {
  vmunit::UnitSpec config = Unit(0x0121, 0x55, 0x00);
  config.descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26,
                     0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02,  // output, no ID
                     0x85, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0};                   // input, ID 1
  config.inputReportId = 1;
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/c2"}, CountText(1) + Lines({"0,0,55,00", "1,0,aa,01"}), 0, outcome);
}

// Unit 1 goes away in cycle 5: either instead of answering, so that the
// read fails, or after its answer in cycle 4, so that the next write fails.
void UnpluggedInCycle5(vmunit::Unplug when, const Context& context, Outcome& outcome) {
  vmunit::UnitSpec gone = Unit(0x0121, 0x80, 0x3C);
  gone.unplug = when;
  gone.unplugAtExchange = when == vmunit::Unplug::kInsteadOfAnswer ? 6 : 5;
  Units units = Make({Unit(0x0120, 0x01, 0xA0), gone});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/s0", "/s1", "/c10"},
            CountText(2) +
                Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d", "2,0,04,a2", "2,1,02,3e",
                       "3,0,08,a3", "3,1,04,3f", "4,0,10,a4", "4,1,08,40", "5,0,20,a5"}) +
                CommunicationErrorText(1),
            2, outcome);
}

void TooFewUnitsForTheSlot(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 1, 2), Unit(0x0121, 3, 4), Unit(0x0120, 5, 6)});
  if (!PlugAll(units, outcome)) return;
  ExpectRun(context, {"/s3", "/c1"}, NotFoundText(), 1, outcome);
}

// Others may read the first unit's node but not write it; the second's is
// open to everyone. The user sees the second unit only, in slot 0.
void NodeTheUserCannotOpen(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 0x01, 0xA0), Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  outcome.Expect(chmod(units[0]->NodePath().c_str(), 0644) == 0 &&
                     chmod(units[1]->NodePath().c_str(), 0666) == 0,
                 "chmod of the nodes failed");
  ExpectRun(context, {"/c1"}, CountText(1) + Lines({"0,0,80,3c"}), 0, outcome, kUser);
  ExpectRun(context, {"/s1"}, NotFoundText(), 1, outcome, kUser);
}

}  // namespace

std::vector<Case> PollingCases() {
  return {
      {"two units and other HID devices: count and lines in node order", UnitsInNodeOrder},
      {"reports with another echo byte before each answer", StaleReportsBeforeEachAnswer},
      {"a unit that numbers its input reports", NumberedInputReports},
      {"a unit unplugged in cycle 5: the read fails",
       [](const Context& context, Outcome& outcome) {
         UnpluggedInCycle5(vmunit::Unplug::kInsteadOfAnswer, context, outcome);
       }},
      {"a unit unplugged after cycle 4: the write fails",
       [](const Context& context, Outcome& outcome) {
         UnpluggedInCycle5(vmunit::Unplug::kAfterAnswer, context, outcome);
       }},
      {"/s3 with three units", TooFewUnitsForTheSlot},
      {"a node the user cannot open", NodeTheUserCannotOpen},
  };
}

}  // namespace vmcases
