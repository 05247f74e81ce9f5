// The shipped udev rule, applied by udevadm as udevd applies it when a
// device comes: the units' nodes go to group plugdev, read-write, tagged for
// the seat's user; other devices' nodes keep root's owner-only access.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "child.h"
#include "guest_case.h"

namespace vmcases {
namespace {

constexpr gid_t kPlugdev = 46;  // as Debian's base-passwd has it
// The root is read-only; udevadm reads rules from here too.
constexpr char kRuleFolder[] = "/run/udev/rules.d";

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode));
  return text;
}

bool InstallRule(const std::string& rule, Outcome& outcome) {
  mkdir("/run/udev", 0755);
  mkdir(kRuleFolder, 0755);
  std::ifstream in(rule, std::ios::binary);
  std::ofstream out(std::string(kRuleFolder) + rule.substr(rule.rfind('/')), std::ios::binary);
  out << in.rdbuf();
  outcome.Expect(in.good() && out.good(), "cannot put " + rule + " into " + kRuleFolder);
  return in.good() && out.good();
}

// Whether the device's TAGS line, as ":a:b:", has the tag; the machine's
// own rules may add others, such as seat.
bool HasTag(const std::string& udevadmOutput, const std::string& tag) {
  const std::size_t line = udevadmOutput.find("\nTAGS=:");
  if (line == std::string::npos) return false;
  const std::size_t end = udevadmOutput.find('\n', line + 1);
  return udevadmOutput.substr(line, end - line).find(":" + tag + ":") != std::string::npos;
}

void RuleOpensUnitsToPlugdev(const Context& context, Outcome& outcome) {
  if (!InstallRule(context.rule, outcome)) return;
  Units units = Make({Unit(0x0120, 0x01, 0xA0), Other(0x1352, 0x0122), Other(0x1234, 0x0120),
                      Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::string& node = units[i]->NodePath();
    const rig::process::ChildResult applied = rig::process::RunChild(
        {context.udevadm, "test", "--action=add", "/sys/class/hidraw/" + node.substr(5)},
        InLocale("C.UTF-8"));
    const bool unit = i == 0 || i == 3;
    struct stat status {};
    stat(node.c_str(), &status);
    const bool tagged = HasTag(applied.out + applied.err, "uaccess");
    const gid_t group = unit ? kPlugdev : 0;
    const mode_t mode = unit ? 0660 : 0600;
    outcome.Expect(applied.exitCode == 0 && tagged == unit && status.st_gid == group &&
                       (status.st_mode & 07777) == mode,
                   node + (unit ? " (a unit)" : " (no unit)") + ": group " +
                       std::to_string(status.st_gid) + ", mode " + Octal(status.st_mode & 07777) +
                       ", uaccess tag " + (tagged ? "set" : "not set") + "; udevadm " +
                       applied.Describe());
  }
  ExpectRunAs(context, {"/s0", "/s1", "/c1"},
              Texts({CountText(2)}) + Lines({"0,0,01,a0", "0,1,80,3c"}), 0, outcome, kUser,
              {kPlugdev});
  ExpectRunAs(context, {}, {NotFoundText()}, 1, outcome, kUser);
}

}  // namespace

std::vector<Case> UdevRuleCases() {
  return {{"the udev rule opens units, and units only, to group plugdev", RuleOpensUnitsToPlugdev}};
}

}  // namespace vmcases
