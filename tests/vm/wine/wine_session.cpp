#include "wine_session.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vmwine {
namespace {

constexpr char kWineDebug[] = "WINEDEBUG=-all";
// No add-on installers, no menu entries.
constexpr char kWineOverrides[] = "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d";

// In /run, a tmpfs: an overlay cannot take its upper layer from the
// overlay that /tmp is.
std::string NewLayer() {
  static std::atomic<unsigned> next{0};
  return "/run/wine-session-" + std::to_string(next++);
}

}  // namespace

WineSession::WineSession(const std::string& prefix, const std::string& loader, Runner run)
    : run_(std::move(run)) {
  const std::string layer = NewLayer();
  const std::string mounted = layer + "/prefix";
  const std::string upper = layer + "/upper";
  const std::string work = layer + "/work";
  for (const std::string& folder : {layer, mounted, upper, work}) mkdir(folder.c_str(), 0755);
  const std::string layers = "lowerdir=" + prefix + ",upperdir=" + upper + ",workdir=" + work;
  if (mount("overlay", mounted.c_str(), "overlay", 0, layers.c_str()) != 0) {
    error_ = "overlay over " + prefix + ": " + std::strerror(errno);
    return;
  }
  prefix_ = mounted;
  // Started apart from the programs' runs: started by a run, the server
  // and Wine's own processes would hold its output open, and their
  // first-start messages would land in its stream.
  const std::vector<std::string> environment = Environment("C.UTF-8");
  const std::string server = run_({"/usr/bin/wineserver", "--persistent"}, environment);
  const std::string started = server.empty() ? run_({loader, "cmd", "/c", "exit"}, environment)
                                             : "not tried";
  if (!server.empty() || !started.empty()) {
    error_ = "Wine did not start: wineserver " + (server.empty() ? "started" : server) +
             "\nwine " + started;
  }
}

WineSession::~WineSession() { End(); }

std::string WineSession::End() {
  if (prefix_.empty()) return "";
  const std::vector<std::string> environment = Environment("C.UTF-8");
  run_({"/usr/bin/wineserver", "--kill"}, environment);
  run_({"/usr/bin/wineserver", "--wait"}, environment);
  std::string error;
  if (umount(prefix_.c_str()) != 0) error = "unmounting " + prefix_ + ": " + std::strerror(errno);
  prefix_.clear();
  return error;
}

std::vector<std::string> WineSession::Environment(const std::string& locale) const {
  return {"LANG=" + locale, "HOME=/tmp", "PATH=/usr/bin:/bin", "WINEPREFIX=" + prefix_,
          kWineDebug, kWineOverrides};
}

}  // namespace vmwine
