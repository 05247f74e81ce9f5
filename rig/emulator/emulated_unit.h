// USB-IO2 units and other HID devices emulated for programs that run inside
// the test VM, over /dev/uhid or as USB gadgets. The kernel sees a HID
// device, gives it a hidraw node, and hands its output reports to a thread
// of ours, which answers the poll command as a unit would.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device_config.h"
#include "unit_answers.h"

namespace rig::emulator {

// The way one device's reports travel, uhid or a gadget's /dev/hidgN.
class ReportLink {
 public:
  virtual ~ReportLink() = default;
  // Makes the device, named by uniq (the USB serial number of a gadget).
  virtual bool Create(const DeviceConfig& config, const std::string& uniq, std::string& error) = 0;
  // The file to wait on for output reports.
  virtual int Fd() const = 0;
  // Reads what came: false at the end; an output report's payload, or
  // nothing for anything else.
  virtual bool ReadOutput(std::vector<std::uint8_t>& payload) = 0;
  // False when the report cannot be sent or stop became readable meanwhile.
  virtual bool SendInput(const std::vector<std::uint8_t>& report, int stop) = 0;
  // The device goes, as when it is unplugged; its files stay open.
  virtual void Remove() = 0;
};

// One emulated device, present from Plug until Unplug or destruction.
class EmulatedUnit {
 public:
  explicit EmulatedUnit(DeviceConfig config);
  ~EmulatedUnit();
  EmulatedUnit(const EmulatedUnit&) = delete;
  EmulatedUnit& operator=(const EmulatedUnit&) = delete;

  // Creates the device and starts answering; true once its hidraw node is
  // there. On false, error says why: also for a fault it cannot make.
  bool Plug(std::string& error);
  void Unplug();

  // /dev/hidrawN of the plugged device.
  const std::string& NodePath() const { return nodePath_; }
  // Poll commands answered so far.
  std::uint32_t Exchanges() const { return answers_.Answered(); }
  // Output reports received so far, poll commands or not.
  std::uint32_t OutputReports() const { return outputReports_; }
  // Both counts and the unit model's back to none, as when just plugged,
  // once the exchanges so far have been answered.
  void ResetCounts();
  // What the next poll commands get, and when (DeviceConfig::schedule); set
  // between runs, while no command is on its way.
  void SetSchedule(std::vector<unitmodel::TimedReport> schedule);
  // When the last poll command reached the unit.
  std::chrono::steady_clock::time_point LastCommandAt() const;
  // The thread ID of the thread that answers, once plugged: for a count of
  // its context switches.
  pid_t ServerThread() const { return serverThread_; }

 private:
  void Serve();
  // The reports besides the answer that the device config asks for.
  void AddOtherReports(std::vector<unitmodel::Report>& reports) const;

  DeviceConfig config_;
  unitmodel::UnitAnswers answers_;
  std::string uniq_;
  std::unique_ptr<ReportLink> link_;
  std::string nodePath_;
  int stop_ = -1;
  std::atomic<std::uint32_t> outputReports_{0};
  std::atomic<pid_t> serverThread_{0};
  // The schedule is read by the server's thread as each command comes.
  mutable std::mutex mutex_;
  std::chrono::steady_clock::time_point lastCommandAt_;
  std::thread server_;
};

// Makes a device with this descriptor only to see whether the kernel's HID
// core takes it (accepted: its driver started it) and numbers its input
// reports. False, with error set, when the check itself cannot be made.
bool KernelAccepts(const std::vector<std::uint8_t>& descriptor, bool& accepted, bool& inputNumbered,
                   std::string& error);

}  // namespace rig::emulator
