// Cases for every program under test, the Linux portpoll and both Windows
// executables alike, with the same expected texts: discovery among other
// HID devices, exchanges, stale and numbered reports, a missing slot, a
// unit unplugged mid-run and a run stopped past an exchange's limit. Units are plugged in the order
// of their product IDs, which is both the order of the hidraw nodes and the one in which Wine's
// SetupAPI lists them.
#include <signal.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "guest_case.h"
#include "limit_cases.h"
#include "port_levels.h"
#include "wait_until.h"

namespace vmcases {
namespace {

// The sysfs folder of the device behind /dev/hidrawN.
std::string Device(const std::string& node) {
  char path[PATH_MAX];
  const std::string link = "/sys/class/hidraw/" + node.substr(node.rfind('/') + 1) + "/device";
  return realpath(link.c_str(), path) ? path : link + " (not there)";
}

// A mouse, another vendor's device with a vendor page and one of the
// vendor's with another product ID pass for no unit.
void UnitsAmongOtherDevices(const Context& context, Outcome& outcome) {
  Units units = Make({Mouse(), Other(0x1234, 0x0120), Other(0x1352, 0x0122),
                      Unit(0x0120, 0x01, 0xA0), Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  session.ExpectRun({}, {CountText(2)}, 0);
  session.ExpectRun({"/s0", "/s1", "/c3"},
                    Texts({CountText(2)}) + Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1",
                                                   "1,1,01,3d", "2,0,04,a2", "2,1,02,3e"}),
                    0);
  // Where the locale's code page has no Japanese, each text ends before it.
  // The units' ports go on from where the last run left them.
  session.ExpectRun({"/s0", "/s1", "/c3"},
                    Texts({CountText(2)}) + Lines({"0,0,08,a3", "0,1,04,3f", "1,0,10,a4",
                                                   "1,1,08,40", "2,0,20,a5", "2,1,10,41"}),
                    0, "en_US.UTF-8");
  // Slots are polled in their order, whatever the order of the options.
  session.ExpectRun({"/s1", "/s0", "/c1"},
                    Texts({CountText(2)}) + Lines({"0,0,40,a6", "0,1,20,42"}), 0);
}

void SlotWithoutAUnit(const Context& context, Outcome& outcome) {
  Units units = Make({Unit(0x0120, 1, 2), Unit(0x0120, 3, 4), Unit(0x0121, 5, 6)});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  session.ExpectRun({"/s3", "/c1"}, {NotFoundText()}, 1);
  session.ExpectRun({"/s2", "/c1"}, Texts({CountText(3)}) + Lines({"0,2,05,06"}), 0);
}

void StaleReportsBeforeEachAnswer(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig config = Unit(0x0120, 0x0F, 0xF0);
  config.staleReports = 2;
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  session.ExpectRun({"/c3"}, Texts({CountText(1)}) + Lines({"0,0,0f,f0", "1,0,1e,f1", "2,0,3c,f2"}),
                    0);
  outcome.Expect(
      units[0]->Exchanges() == 3,
      "the unit answered " + std::to_string(units[0]->Exchanges()) + " exchanges, not 3");
}

// Input reports that start with report ID 1; the output report has none.
void NumberedInputReports(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig config = Unit(0x0121, 0x55, 0x00);
  config.descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26,
                       0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02,  // output
                       0x85, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0};                   // input, ID 1
  config.inputReportId = 1;
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  session.ExpectRun({"/c2"}, Texts({CountText(1)}) + Lines({"0,0,55,00", "1,0,aa,01"}), 0);
}

// Unit 1 goes away in cycle 5: either instead of answering, so that the
// read fails, or after its answer in cycle 4, so that the write fails.
// The next run counts one unit fewer.
void UnpluggedInCycle5(unitmodel::Fault fault, const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig gone = Unit(0x0121, 0x80, 0x3C);
  gone.fault = fault;
  gone.faultAtExchange = 6;
  Units units = Make({Unit(0x0120, 0x01, 0xA0), gone});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  session.ExpectRun(
      {"/s0", "/s1", "/c10"},
      Texts({CountText(2)}) +
          Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d", "2,0,04,a2", "2,1,02,3e",
                 "3,0,08,a3", "3,1,04,3f", "4,0,10,a4", "4,1,08,40", "5,0,20,a5"}) +
          Texts({CommunicationErrorText(1)}),
      2);
  session.ExpectRun({"/s0", "/c1"}, Texts({CountText(1)}) + Lines({"0,0,40,a6"}), 0);
}

// Units on the kernel's USB stack: dummy_hcd's controllers, usbhid and
// interrupt transfers. Unit 1 is unbound from its controller instead of
// its fifth answer, in the second run's second cycle.
void UsbUnitsUnboundMidRun(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig first = Unit(0x0120, 0x01, 0xA0);
  rig::emulator::DeviceConfig gone = Unit(0x0121, 0x80, 0x3C);
  first.transport = gone.transport = rig::emulator::Transport::kUsbGadget;
  gone.fault = unitmodel::Fault::kGoneUnanswered;
  gone.faultAtExchange = 5;
  Units units = Make({first, gone});
  if (!PlugAll(units, outcome)) return;
  for (const auto& unit : units) {
    const std::string device = Device(unit->NodePath());
    outcome.Expect(device.find("/usb") != std::string::npos,
                   unit->NodePath() + " is no USB device's but " + device + "'s");
  }
  Session session(context.target, units, outcome);
  session.ExpectRun({"/s0", "/s1", "/c3"},
                    Texts({CountText(2)}) + Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1",
                                                   "1,1,01,3d", "2,0,04,a2", "2,1,02,3e"}),
                    0);
  session.ExpectRun({"/s0", "/s1", "/c3"},
                    Texts({CountText(2)}) + Lines({"0,0,08,a3", "0,1,04,3f", "1,0,10,a4"}) +
                        Texts({CommunicationErrorText(1)}),
                    2);
  session.ExpectRun({"/c1"}, Texts({CountText(1)}) + Lines({"0,0,20,a5"}), 0);
}

// Unit 1 stays plugged but falls silent from its third exchange on, over
// uhid or USB: the read times out, which fails the exchange.
void SilentUnit(rig::emulator::Transport transport, const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig first = Unit(0x0120, 0x01, 0xA0);
  rig::emulator::DeviceConfig silent = Unit(0x0121, 0x80, 0x3C);
  first.transport = silent.transport = transport;
  silent.fault = unitmodel::Fault::kSilent;
  silent.faultAtExchange = 3;
  Units units = Make({first, silent});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  session.ExpectRun({"/s0", "/s1", "/c5"},
                    Texts({CountText(2)}) +
                        Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d", "2,0,04,a2"}) +
                        Texts({CommunicationErrorText(1)}),
                    2);
}

// The run stopped (SIGSTOP to its process group) 0.2 s into the wait for
// the second answer, which the unit sends 0.8 s after the command with a
// stale report ahead of it, and continued 2 s later, past the exchange's
// one-second limit: both reports are there by then, and the run reads on
// to the answer.
void StoppedPastTheLimit(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  config.staleReports = 1;
  config.answerDelay = std::chrono::milliseconds(800);
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  const rig::emulator::EmulatedUnit& unit = *units[0];
  bool stopped = false;
  const auto stop = [&unit, &stopped](pid_t pid) {
    const auto asked = [&unit] { return unit.Exchanges() >= 2; };
    if (!rig::process::WaitUntil(asked, std::chrono::seconds(60), std::chrono::milliseconds(10)))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stopped = kill(-pid, SIGSTOP) == 0;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    kill(-pid, SIGCONT);
  };
  session.ExpectRun({"/c3"}, Texts({CountText(1)}) + Lines({"0,0,01,a0", "1,0,02,a1", "2,0,04,a2"}),
                    0, "ja_JP.UTF-8", stop);
  outcome.Expect(stopped, "the run was never stopped in its second exchange");
}

// Ctrl-C on the console, pressed once the unit has answered its third poll,
// in a run of 200 cycles 100 ms apart: the count and at least two reading
// lines were written before, and are there, whole; the run ends as
// interrupted.
void CtrlCMidRun(const Context& context, Outcome& outcome) {
  const rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  constexpr int kCycles = 200;
  std::vector<std::string> wholeRun{CountText(1)};
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    char line[32];
    std::snprintf(line, sizeof(line), "%d,0,%02x,%02x\n", cycle,
                  unitmodel::PortLevel(config.ports, 0, static_cast<std::uint32_t>(cycle)),
                  unitmodel::PortLevel(config.ports, 1, static_cast<std::uint32_t>(cycle)));
    wholeRun.push_back(line);
  }
  Session session(context.target, units, outcome);
  const rig::emulator::EmulatedUnit& unit = *units[0];
  session.ExpectCtrlC(
      {"/t100", "/c" + std::to_string(kCycles)}, [&unit] { return unit.Exchanges() >= 3; },
      "the unit's third answer", 3, wholeRun);
}

}  // namespace

std::vector<Case> ProgramCases(const Target& target) {
  std::vector<Case> cases = {
      {"units among a mouse and other vendor-page devices: count, lines, slot order",
       UnitsAmongOtherDevices},
      {"a selected slot without a unit", SlotWithoutAUnit},
      {"reports with another echo byte before each answer", StaleReportsBeforeEachAnswer},
      {"a unit unplugged instead of its answer in cycle 5, then one unit fewer",
       [](const Context& context, Outcome& outcome) {
         UnpluggedInCycle5(unitmodel::Fault::kGoneUnanswered, context, outcome);
       }},
      {"USB units: lines, one unbound from its controller mid-run, then one unit fewer",
       UsbUnitsUnboundMidRun},
      {"a unit that falls silent in cycle 2: the read times out",
       [](const Context& context, Outcome& outcome) {
         SilentUnit(rig::emulator::Transport::kUhid, context, outcome);
       }},
      {"a USB unit that falls silent in cycle 2: the read times out",
       [](const Context& context, Outcome& outcome) {
         SilentUnit(rig::emulator::Transport::kUsbGadget, context, outcome);
       }},
      {"stopped past the limit, a stale report ahead of the answer: every line, exit 0",
       StoppedPastTheLimit},
  };
  for (Case& c : LimitCases(target)) cases.push_back(std::move(c));
  if (target.Windows()) {
    cases.push_back(
        {"Ctrl-C mid-run: the lines before it, then the exit code of a Ctrl-C", CtrlCMidRun});
    return cases;
  }
  // Not under Wine 8.0: its winebus crashes on the unnumbered output report
  // of a device that numbers its input reports, and it drops an input report
  // that comes just before its hidraw node goes.
  cases.push_back({"a unit that numbers its input reports", NumberedInputReports});
  cases.push_back({"a unit unplugged after its answer in cycle 4, then one unit fewer",
                   [](const Context& context, Outcome& outcome) {
                     UnpluggedInCycle5(unitmodel::Fault::kGone, context, outcome);
                   }});
  return cases;
}

}  // namespace vmcases
