// The Linux portpoll against emulated units, where its hidraw host differs
// from Windows: units found in the order of their node numbers, and nodes
// that a user may not open.
#include <sys/stat.h>

#include "guest_case.h"

namespace vmcases {
namespace {

// Nine other HID devices take hidraw0 to hidraw8, so that the units get
// hidraw9 and hidraw10, which sort the other way round as text.
void UnitsInNodeOrder(const Context& context, Outcome& outcome) {
  const rig::emulator::DeviceConfig filler = Other(0x1234, 0x0001);
  Units units = Make({Other(0x1352, 0x0122), Other(0x1234, 0x0120), filler, filler, filler, filler,
                      filler, filler, filler, Unit(0x0121, 0x01, 0xA0), Unit(0x0120, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  outcome.Expect(units[9]->NodePath() == "/dev/hidraw9" && units[10]->NodePath() == "/dev/hidraw10",
                 "the units were to be hidraw9 and hidraw10, got " + units[9]->NodePath() +
                     " and " + units[10]->NodePath());
  Session session(context.target, units, outcome);
  session.ExpectRun(
      {"/s0", "/s1", "/c2"},
      Texts({CountText(2)}) + Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d"}), 0);
}

// Others may read the first unit's node but not write it; the second's is
// open to everyone. The user sees the second unit only, in slot 0.
void NodeTheUserCannotOpen(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 0x01, 0xA0), Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  outcome.Expect(chmod(units[0]->NodePath().c_str(), 0644) == 0 &&
                     chmod(units[1]->NodePath().c_str(), 0666) == 0,
                 "chmod of the nodes failed");
  ExpectRunAs(context, {"/c1"}, Texts({CountText(1)}) + Lines({"0,0,80,3c"}), 0, outcome, kUser);
  ExpectRunAs(context, {"/s1"}, {NotFoundText()}, 1, outcome, kUser);
}

}  // namespace

std::vector<Case> LinuxNodeCases() {
  return {
      {"units found in node order, hidraw9 before hidraw10", UnitsInNodeOrder},
      {"a node the user cannot open", NodeTheUserCannotOpen},
  };
}

}  // namespace vmcases
