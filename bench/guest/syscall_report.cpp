/*
 * Runs a poller under strace twice, for no exchanges and for o.traced of them, and divides the
 * difference by o.traced, so that the calls of start-up cancel out.
 */
#include "syscall_report.h"

#include <sstream>

#include "say.h"
#include "strace_summary.h"
#include "timed_run.h"

namespace {

constexpr char kStraceSummary[] = "/tmp/strace-summary";

std::map<std::string, long> SyscallCounts(const Command& command, long n,
                                          rig::emulator::EmulatedUnit& unit, const Options& o) {
  Command traced = command;
  traced.arguments = {o.strace, "-c", "-f", "-o", kStraceSummary};
  traced.arguments.insert(traced.arguments.end(), command.arguments.begin(),
                          command.arguments.end());
  TimedRun(traced, n, unit);
  // Read at once, as the next traced run writes its table to the same path.
  return ReadStraceSummary(kStraceSummary);
}

}  // namespace

void ReportSyscalls(const Poller& poller, const Options& o, rig::emulator::EmulatedUnit& unit) {
  const auto idle = SyscallCounts(poller.command(0), 0, unit, o);
  const auto busy = SyscallCounts(poller.command(o.traced), o.traced, unit, o);
  std::ostringstream text;
  for (const auto& [name, calls] : busy) {
    const auto found = idle.find(name);
    const long extra = calls - (found == idle.end() ? 0 : found->second);
    // With o.traced at 1000, a call needs 10 more than the idle run, 0.01 per exchange, to be
    // listed; the total still includes those left out.
    if (name == "total" || extra * 100 < o.traced) continue;
    text << ' ' << name << '=' << static_cast<double>(extra) / static_cast<double>(o.traced);
  }
  const double total = static_cast<double>(busy.at("total") - idle.at("total"));
  Say("syscalls " + poller.name,
      std::to_string(total / static_cast<double>(o.traced)) + text.str());
}
