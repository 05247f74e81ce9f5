#include "emulated_unit.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "hid_nodes.h"
#include "report_links.h"

namespace vmunit {
namespace {

// Wine orders units of one product by this text: the digits keep it in the
// order of plugging.
std::string NextUniq() {
  static std::atomic<unsigned> next{0};
  char uniq[32];
  std::snprintf(uniq, sizeof(uniq), "portpoll-vm-%04u", next++);
  return uniq;
}

}  // namespace

std::vector<std::uint8_t> UnitDescriptor() {
  return {0x06, 0x00, 0xFF,        // usage page: vendor 0xFF00
          0x09, 0x01,              // usage 1
          0xA1, 0x01,              // collection: application
          0x15, 0x00,              // logical minimum 0
          0x26, 0xFF, 0x00,        // logical maximum 255
          0x75, 0x08,              // report size 8
          0x95, 0x40,              // report count 64
          0x09, 0x01, 0x81, 0x02,  // input
          0x09, 0x01, 0x91, 0x02,  // output
          0xC0};
}

EmulatedUnit::EmulatedUnit(UnitSpec config)
    : config_(std::move(config)),
      answers_(config_),
      uniq_(NextUniq()),
      link_(config_.transport == Transport::kUsbGadget ? MakeGadgetLink() : MakeUhidLink()) {}

EmulatedUnit::~EmulatedUnit() { Unplug(); }

bool EmulatedUnit::Plug(std::string& error) {
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) {
    error = ErrnoText("eventfd");
    return false;
  }
  if (!link_->Create(config_, uniq_, error)) return false;
  server_ = std::thread(&EmulatedUnit::Serve, this);
  nodePath_ = WaitFor([this] { return FindNode(uniq_); });
  if (nodePath_.empty()) error = "no hidraw node appeared for " + uniq_;
  return !nodePath_.empty();
}

void EmulatedUnit::Unplug() {
  if (stop_ >= 0) {
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof(one)) < 0) std::perror("eventfd write");
  }
  if (server_.joinable()) server_.join();
  link_.reset();
  // A USB device goes on a kernel worker. The kernel frees its node number
  // for the next device right after taking its class folder away; /dev
  // loses the node earlier.
  if (!nodePath_.empty()) {
    const std::string node = "/sys/class/hidraw/" + nodePath_.substr(nodePath_.rfind('/') + 1);
    WaitFor([&node] { return access(node.c_str(), F_OK) != 0 ? "gone" : ""; });
  }
  if (stop_ >= 0) {
    close(stop_);
    stop_ = -1;
  }
}

void EmulatedUnit::Serve() {
  pollfd waiting[2] = {{link_->Fd(), POLLIN, 0}, {stop_, POLLIN, 0}};
  std::vector<std::uint8_t> payload;
  UnitAnswers::Reply reply;
  for (;;) {
    if (poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waiting[1].revents != 0) return;
    if (!link_->ReadOutput(payload)) return;
    if (payload.empty()) continue;
    ++outputReports_;
    if (!answers_.Answer(payload.data(), payload.size(), reply)) {
      link_->Remove();
      return;
    }
    for (const std::vector<std::uint8_t>& report : reply.reports) {
      if (!link_->SendInput(report, stop_)) return;
    }
    if (reply.unplugAfter) {
      link_->Remove();
      return;
    }
  }
}

}  // namespace vmunit
