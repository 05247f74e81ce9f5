#include "node_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace hidraw {

std::optional<NodeDevice> NodeDevice::Of(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return std::nullopt;
  // Found through the open node itself, not its path, which the next
  // device may have by now.
  std::string folder = "/sys/dev/char/" + std::to_string(major(status.st_rdev)) + ":" +
                       std::to_string(minor(status.st_rdev)) + "/device";
  char target[PATH_MAX];
  const ssize_t length = readlink(folder.c_str(), target, sizeof(target));
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(target)) return std::nullopt;
  return NodeDevice(std::move(folder), std::string(target, static_cast<std::size_t>(length)));
}

bool NodeDevice::ReportDescriptor(std::size_t size, std::vector<std::uint8_t>& descriptor) const {
  const int fd = open((folder_ + "/report_descriptor").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte more than asked for, to see that the copy is no longer.
  std::vector<std::uint8_t> copy(size + 1);
  std::size_t got = 0;
  while (got < copy.size()) {
    const ssize_t chunk = read(fd, copy.data() + got, copy.size() - got);
    if (chunk < 0 && errno == EINTR) continue;
    if (chunk <= 0) break;
    got += static_cast<std::size_t>(chunk);
  }
  close(fd);
  if (got != size) return false;
  copy.resize(size);
  descriptor = std::move(copy);
  return true;
}

}  // namespace hidraw
