// Devices on the kernel's USB stack: a configfs HID gadget with the
// device's IDs and descriptor, bound to one of dummy_hcd's software
// controllers, so that usbhid enumerates it as a USB device and polls it
// with interrupt transfers. Unplugging unbinds it from the controller.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>

#include "hid_nodes.h"
#include "report_links.h"

namespace rig::emulator {
namespace {

constexpr char kGadgets[] = "/sys/kernel/config/usb_gadget";
constexpr char kControllers[] = "/sys/class/udc";
constexpr char kHidgClass[] = "/sys/class/hidg";
constexpr char kFunction[] = "functions/hid.0";
constexpr char kConfig[] = "configs/c.1";
constexpr char kStrings[] = "strings/0x409";

// Pads to four digits: 0x12 becomes 0x0012.
std::string Hex(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%04x", value);
  return text;
}

// Opens without O_CREAT, since the kernel provides these attribute files. The length comes from
// the string, so a descriptor with zero bytes in it is written whole, and a short write counts as
// failure.
bool WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return written;
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A controller that no gadget is bound to.
std::string FreeController() {
  // An unbound gadget's UDC file reads as an empty line, which matches no controller. If
  // dummy_udc.0 is taken, dummy_udc.1 can be returned.
  std::set<std::string> taken;
  for (const std::string& gadget : Entries(kGadgets)) {
    taken.insert(ReadLine(std::string(kGadgets) + "/" + gadget + "/UDC"));
  }
  for (const std::string& controller : Entries(kControllers)) {
    if (taken.count(controller) == 0) return controller;
  }
  return "";
}

class GadgetLink final : public ReportLink {
 public:
  ~GadgetLink() override {
    // Create sets the path before its first mkdir, so a gadget left half made is taken down here
    // too; steps for parts that do not exist just fail.
    if (dir_.empty()) return;
    Remove();
    if (fd_ >= 0) close(fd_);
    // configfs refuses to remove a configuration or function while this link joins them, so it
    // goes first. The attribute files vanish with their folders, and the gadget's own folder must
    // come last.
    unlink((dir_ + "/" + kConfig + "/hid.0").c_str());
    for (const char* folder : {kConfig, kFunction, kStrings}) {
      rmdir((dir_ + "/" + folder).c_str());
    }
    rmdir(dir_.c_str());
  }

  bool Create(const DeviceConfig& config, const std::string& uniq, std::string& error) override {
    dir_ = std::string(kGadgets) + "/" + uniq;
    const std::string function = dir_ + "/" + kFunction;
    const std::string descriptor(config.descriptor.begin(), config.descriptor.end());
    char name[64];
    std::snprintf(name, sizeof(name), "portpoll-vm %04x:%04x", config.vendorId, config.productId);
    // Each mkdir makes the kernel fill the folder with the attributes written next. The chain
    // stops at the first failure, so errno still belongs to that step. The function's settings
    // come before the symlink, because the HID function refuses changes once it is linked.
    const bool made =
        mkdir(dir_.c_str(), 0755) == 0 && WriteFile(dir_ + "/idVendor", Hex(config.vendorId)) &&
        WriteFile(dir_ + "/idProduct", Hex(config.productId)) &&
        WriteFile(dir_ + "/bcdDevice", Hex(unitmodel::kDeviceVersion)) &&
        WriteFile(dir_ + "/bcdUSB", "0x0200") &&
        mkdir((dir_ + "/" + kStrings).c_str(), 0755) == 0 &&
        WriteFile(dir_ + "/" + kStrings + "/serialnumber", uniq) &&
        WriteFile(dir_ + "/" + kStrings + "/product", name) &&
        mkdir((dir_ + "/" + kConfig).c_str(), 0755) == 0 && mkdir(function.c_str(), 0755) == 0 &&
        WriteFile(function + "/protocol", "0") && WriteFile(function + "/subclass", "0") &&
        WriteFile(function + "/report_length", std::to_string(unitmodel::kPayloadSize)) &&
        WriteFile(function + "/report_desc", descriptor) &&
        symlink(function.c_str(), (dir_ + "/" + kConfig + "/hid.0").c_str()) == 0;
    if (!made) {
      error = ErrnoText("making the gadget in " + dir_);
      return false;
    }
    const std::string controller = FreeController();
    // Writing a controller's name to UDC binds the gadget, and the host side can then enumerate
    // it; everything above must be complete by now.
    if (controller.empty() || !WriteFile(dir_ + "/UDC", controller)) {
      error = controller.empty() ? "no free USB device controller" : ErrnoText("binding " + dir_);
      return false;
    }
    // The function's character device, once the bind has made it.
    const std::string number = ReadLine(function + "/dev");
    // The hidg number need not match the gadget's name, so the node is found by its major:minor
    // pair: if the function says 240:1, the class entry that also says 240:1 is ours. An empty
    // result makes FindWithin try again.
    const std::string node = FindWithin([&number] {
      for (const std::string& hidg : Entries(kHidgClass)) {
        std::string path = "/dev/" + hidg;
        if (ReadLine(std::string(kHidgClass) + "/" + hidg + "/dev") == number &&
            access(path.c_str(), F_OK) == 0) {
          return path;
        }
      }
      return std::string();
    });
    // Non-blocking, so that SendInput can wait in poll for the stop descriptor as well as for room
    // to write.
    fd_ = node.empty() ? -1 : open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) error = node.empty() ? "no /dev/hidg node for " + dir_ : ErrnoText("open " + node);
    return fd_ >= 0;
  }

  int Fd() const override { return fd_; }

  bool ReadOutput(std::vector<std::uint8_t>& payload) override {
    // Room for two payloads, cut to what came: a 64-byte report leaves 64 of the 128 bytes.
    payload.assign(2 * unitmodel::kPayloadSize, 0);
    const ssize_t got = read(fd_, payload.data(), payload.size());
    if (got < 0) {
      payload.clear();
      // True with an empty payload sends Serve back to its poll; other errors, and a read of 0
      // bytes, end its loop.
      return errno == EINTR || errno == EAGAIN;
    }
    payload.resize(static_cast<std::size_t>(got));
    return got > 0;
  }

  // The controller takes one report at a time: wait until the last one is
  // gone to the host.
  bool SendInput(const std::vector<std::uint8_t>& report, int stop) override {
    for (;;) {
      if (write(fd_, report.data(), report.size()) == static_cast<ssize_t>(report.size())) {
        return true;
      }
      if (errno != EAGAIN && errno != EINTR) return false;
      // Waiting on stop too lets Unplug end a send that the host never collects. The array is
      // rebuilt each round, so after EINTR its revents are still 0 and the write is tried again.
      pollfd waiting[2] = {{fd_, POLLOUT, 0}, {stop, POLLIN, 0}};
      if (poll(waiting, 2, -1) < 0 && errno != EINTR) return false;
      if (waiting[1].revents != 0) return false;
    }
  }

  // An empty name in UDC unbinds the gadget; the folders and the open descriptor stay until
  // destruction. Serve may have called this already, and the flag makes the destructor's call do
  // nothing.
  void Remove() override {
    if (removed_) return;
    WriteFile(dir_ + "/UDC", "\n");
    removed_ = true;
  }

 private:
  std::string dir_;
  int fd_ = -1;
  bool removed_ = false;
};

}  // namespace

std::unique_ptr<ReportLink> MakeGadgetLink() { return std::make_unique<GadgetLink>(); }

}  // namespace rig::emulator
