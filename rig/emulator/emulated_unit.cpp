/*
 * Runs one emulated device: a link creates it in the kernel, and a server thread reads its output
 * reports, asks the unit model for a reply and sends the input reports back. Plug needs the stop
 * eventfd and the link in place before the thread starts, then waits for the hidraw node and the
 * thread. Unplug signals stop, joins the thread and only then destroys the link. The mutex covers
 * the schedule, the model's answer and the last command's time; atomics carry the report count and
 * thread ID.
 */
#include "emulated_unit.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "hid_nodes.h"
#include "report_links.h"
#include "wait_until.h"

namespace rig::emulator {
namespace {

using unitmodel::Fault;

// Wine orders units of one product by this text: the digits keep it in the
// order of plugging.
std::string NextUniq() {
  // Zero padding makes text order follow number order: 2 gives 0002, which sorts before 0010. This
  // holds up to 9999.
  static std::atomic<unsigned> next{0};
  char uniq[32];
  std::snprintf(uniq, sizeof(uniq), "portpoll-vm-%04u", next++);
  return uniq;
}

// The faults that the kernel's side of the transfers leaves to the unit.
bool Emulable(const DeviceConfig& config) {
  switch (config.fault) {
    case Fault::kNone:
    case Fault::kSilent:
    case Fault::kGoneUnanswered:
      return true;
    case Fault::kGone:
      // Serve looks one exchange ahead, after sending an answer, so exchange 2 is the earliest it
      // can make fail this way.
      return config.faultAtExchange >= 2;
    default:
      return config.faultAtExchange == 0;
  }
}

// False once stop turns readable first.
bool SleepUntil(std::chrono::steady_clock::time_point then, int stop) {
  pollfd waiting{stop, POLLIN, 0};
  for (;;) {
    // Rounded up, so that 0.3 ms left waits 1 ms; rounded down it would be 0 and end the sleep
    // early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(then - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    const int woken = poll(&waiting, 1, static_cast<int>(left.count()));
    if (woken > 0) return false;
    if (woken < 0 && errno != EINTR) return false;
  }
}

}  // namespace

EmulatedUnit::EmulatedUnit(DeviceConfig config)
    : config_(std::move(config)),
      answers_(config_),
      uniq_(NextUniq()),
      link_(config_.transport == Transport::kUsbGadget ? MakeGadgetLink() : MakeUhidLink()) {}

EmulatedUnit::~EmulatedUnit() { Unplug(); }

bool EmulatedUnit::Plug(std::string& error) {
  if (!Emulable(config_)) {
    error = "the emulator cannot make fault " + std::to_string(static_cast<int>(config_.fault)) +
            " at exchange " + std::to_string(config_.faultAtExchange);
    return false;
  }
  // Serve copies this descriptor and the link's into its poll set once, so both must exist before
  // the thread starts.
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) {
    error = ErrnoText("eventfd");
    return false;
  }
  if (!link_->Create(config_, uniq_, error)) return false;
  server_ = std::thread(&EmulatedUnit::Serve, this);
  nodePath_ = FindWithin([this] { return FindNode(uniq_); });
  if (nodePath_.empty()) error = "no hidraw node appeared for " + uniq_;
  // Serve stores its thread ID first, so a true result means that ServerThread gives a real ID.
  const bool serving =
      rig::process::WaitUntil([this] { return serverThread_ != 0; }, std::chrono::seconds(20),
                              std::chrono::milliseconds(1));
  if (!serving && error.empty()) error = "the thread that answers did not start";
  return !nodePath_.empty() && serving;
}

void EmulatedUnit::Unplug() {
  if (stop_ >= 0) {
    // Nothing reads the eventfd, so this one write keeps it readable for each later wait of the
    // thread, in Serve, SleepUntil or SendInput.
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof(one)) < 0) std::perror("eventfd write");
  }
  // Serve uses the link and the eventfd until it returns, so the join comes before either goes. A
  // Plug that failed early leaves no thread to join.
  if (server_.joinable()) server_.join();
  link_.reset();
  // A USB device goes on a kernel worker. The kernel frees its node number
  // for the next device right after taking its class folder away; /dev
  // loses the node earlier.
  if (!nodePath_.empty()) {
    // For example, /dev/hidraw3 is watched as /sys/class/hidraw/hidraw3.
    const std::string node = "/sys/class/hidraw/" + nodePath_.substr(nodePath_.rfind('/') + 1);
    rig::process::WaitUntil([&node] { return access(node.c_str(), F_OK) != 0; },
                            std::chrono::seconds(20), std::chrono::milliseconds(10));
  }
  if (stop_ >= 0) {
    close(stop_);
    stop_ = -1;
  }
}

void EmulatedUnit::ResetCounts() {
  answers_.ResetCounts();
  outputReports_ = 0;
}

void EmulatedUnit::SetSchedule(std::vector<unitmodel::TimedReport> schedule) {
  const std::lock_guard<std::mutex> lock(mutex_);
  config_.schedule = std::move(schedule);
}

std::chrono::steady_clock::time_point EmulatedUnit::LastCommandAt() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return lastCommandAt_;
}

// The list must not be empty, and the answer must be its last report. With an excess of 2, a
// 64-byte answer grows to 66 bytes; the other report then goes in just before it.
void EmulatedUnit::AddOtherReports(std::vector<unitmodel::Report>& reports) const {
  reports.back().resize(reports.back().size() + config_.answerExcess, 0);
  if (!config_.reportBeforeAnswer.empty()) {
    reports.insert(reports.end() - 1, config_.reportBeforeAnswer);
  }
}

void EmulatedUnit::Serve() {
  serverThread_ = gettid();
  pollfd waiting[2] = {{link_->Fd(), POLLIN, 0}, {stop_, POLLIN, 0}};
  std::vector<std::uint8_t> payload;
  unitmodel::UnitAnswers::Exchange exchange;
  for (;;) {
    if (poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop is looked at first, so it wins when a report is waiting too.
    if (waiting[1].revents != 0) return;
    if (!link_->ReadOutput(payload)) return;
    // An empty payload is an event other than an output report, or a read to be tried again;
    // neither counts.
    if (payload.empty()) continue;
    const auto received = std::chrono::steady_clock::now();
    ++outputReports_;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // A report the model does not answer has been counted above but leaves the last command's
      // time as it was.
      if (!answers_.Answer(payload.data(), payload.size(), exchange)) continue;
      lastCommandAt_ = received;
    }
    if (exchange.fault == Fault::kGoneUnanswered) {
      link_->Remove();
      return;
    }
    if (!exchange.reports.empty()) AddOtherReports(exchange.reports);
    // Scheduled reports skip this delay, as their times already count from the command's arrival.
    if (!exchange.reports.empty() && exchange.after.empty() && config_.answerDelay.count() > 0) {
      std::this_thread::sleep_for(config_.answerDelay);
    }
    for (std::size_t i = 0; i < exchange.reports.size(); ++i) {
      if (!exchange.after.empty() && !SleepUntil(received + exchange.after[i], stop_)) return;
      if (!link_->SendInput(exchange.reports[i], stop_)) return;
    }
    // A unit gone at the next exchange fails that exchange's write.
    if (FaultAt(config_, answers_.Exchanges() + 1) == Fault::kGone) {
      link_->Remove();
      return;
    }
  }
}

}  // namespace rig::emulator
