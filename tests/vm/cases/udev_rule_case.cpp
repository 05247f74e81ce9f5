// The shipped udev rule, applied by udevadm as udevd applies it when a
// device comes: the units' nodes go to group plugdev, read-write, tagged for
// the seat's user; other devices' nodes keep root's owner-only access.
#include <sys/stat.h>

#include <cstdio>

#include "guest_case.h"
#include "portpoll_run.h"

namespace vmcases {
namespace {

constexpr gid_t kPlugdev = 46;  // as the VM's /etc/group says

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode));
  return text;
}

void RuleOpensUnitsToPlugdev(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 0x01, 0xA0), Other(0x1352, 0x0122), Other(0x1234, 0x0120),
                      Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::string& node = units[i]->NodePath();
    const RunResult applied = RunProgram(
        context.udevadm, {"test", "--action=add", "/sys/class/hidraw/" + node.substr(5)});
    const bool unit = i == 0 || i == 3;
    struct stat status {};
    stat(node.c_str(), &status);
    const bool tagged = (applied.out + applied.err).find("TAGS=:uaccess:") != std::string::npos;
    const gid_t group = unit ? kPlugdev : 0;
    const mode_t mode = unit ? 0660 : 0600;
    outcome.Expect(applied.exitCode == 0 && tagged == unit && status.st_gid == group &&
                       (status.st_mode & 07777) == mode,
                   node + (unit ? " (a unit)" : " (no unit)") + ": group " +
                       std::to_string(status.st_gid) + ", mode " + Octal(status.st_mode & 07777) +
                       ", uaccess tag " + (tagged ? "set" : "not set") + "; udevadm " +
                       Describe(applied));
  }
  ExpectRun(context, {"/s0", "/s1", "/c1"}, CountText(2) + Lines({"0,0,01,a0", "0,1,80,3c"}), 0,
            outcome, kUser, {kPlugdev});
  ExpectRun(context, {}, NotFoundText(), 1, outcome, kUser);
}

}  // namespace

std::vector<Case> UdevRuleCases() {
  return {{"the udev rule opens units, and units only, to group plugdev", RuleOpensUnitsToPlugdev}};
}

}  // namespace vmcases
