#include "wine_session.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "child.h"
#include "time_scale.h"

namespace rig::wine {
namespace {

// In /run, a tmpfs: an overlay cannot take its upper layer from the
// overlay that /tmp is.
std::string NewLayer() {
  static std::atomic<unsigned> next{0};
  return "/run/wine-session-" + std::to_string(next++);
}

// wine.env's variables; empty when it cannot be read.
std::vector<std::string> WineVariables() {
  std::vector<std::string> variables;
  std::ifstream file(PORTPOLL_WINE_ENV);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') variables.push_back(line);
  }
  return variables;
}

bool Under(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string LinkTarget(const std::string& link) {
  char target[4096];
  const ssize_t length = readlink(link.c_str(), target, sizeof(target));
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

bool HoldsAnything(const std::string& process, const std::string& folder) {
  if (Under(LinkTarget(process + "/cwd"), folder) || Under(LinkTarget(process + "/root"), folder)) {
    return true;
  }
  if (DIR* fds = opendir((process + "/fd").c_str())) {
    bool holds = false;
    for (const dirent* fd; !holds && (fd = readdir(fds)) != nullptr;) {
      holds = Under(LinkTarget(process + "/fd/" + fd->d_name), folder);
    }
    closedir(fds);
    if (holds) return true;
  }
  std::ifstream maps(process + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t path = line.find('/');
    if (path != std::string::npos && Under(line.substr(path), folder)) return true;
  }
  return false;
}

// Who keeps a folder busy: each process with its working folder, root, an
// open file or a mapping under it, as "PID (NAME) STATE in WAIT".
std::string Holders(const std::string& folder) {
  std::string holders;
  DIR* processes = opendir("/proc");
  if (!processes) return " (no /proc)";
  while (const dirent* entry = readdir(processes)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string process = "/proc/" + pid;
    if (!HoldsAnything(process, folder)) continue;
    std::string stat, wait;
    std::getline(std::ifstream(process + "/stat"), stat);
    std::getline(std::ifstream(process + "/wchan"), wait);
    // "PID (NAME) STATE ...": the name may hold spaces and parentheses.
    const std::size_t nameEnd = stat.rfind(')');
    holders += " " + stat.substr(0, nameEnd == std::string::npos ? 0 : nameEnd + 3) + " in " +
               (wait.empty() || wait == "0" ? "no wait" : wait) + ";";
  }
  closedir(processes);
  return holders.empty() ? " no process" : holders;
}

}  // namespace

WineSession::WineSession(const std::string& prefix, const std::string& loader,
                         const Prepare& prepare)
    : wine_(WineVariables()) {
  if (wine_.empty()) {
    error_ = std::string("no Wine environment in ") + PORTPOLL_WINE_ENV;
    return;
  }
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
  if (prepare) {
    const std::string prepared = prepare(prefix_);
    if (!prepared.empty()) {
      error_ = "preparing " + prefix_ + ": " + prepared;
      return;
    }
  }
  // Started apart from the programs' runs: started by a run, the server
  // and Wine's own processes would hold its output open, and their
  // first-start messages would land in its stream.
  const std::string server = Step({"/usr/bin/wineserver", "--persistent"});
  const std::string started = server.empty() ? Step({loader, "cmd", "/c", "exit"}) : "not tried";
  if (!server.empty() || !started.empty()) {
    error_ =
        "Wine did not start: wineserver --persistent: " + (server.empty() ? "started" : server) +
        "; " + loader + " cmd /c exit: " + started;
  }
}

WineSession::~WineSession() { End(); }

std::string WineSession::Step(const std::vector<std::string>& command) const {
  rig::process::ChildOptions options;
  options.environment = Environment("C.UTF-8");
  // Wine's own processes outlive the step: they must hold none of its
  // streams. Not on the console either, where Wine would start a console
  // host for the step.
  options.in = options.out = options.err = rig::process::Stream::kDiscard;
  options.limit = kStartLimit;
  const rig::process::ChildResult result = rig::process::RunChild(command, options);
  return result.exitCode == 0 ? std::string() : result.Ended();
}

std::string WineSession::End() {
  if (prefix_.empty()) return "";
  Step({"/usr/bin/wineserver", "--kill"});
  Step({"/usr/bin/wineserver", "--wait"});
  // Wine's processes let go of the prefix a while after their server has
  // gone: a while longer on a busy machine.
  const auto deadline = std::chrono::steady_clock::now() + rig::process::Scaled(kStartLimit);
  int unmounted;
  while ((unmounted = umount(prefix_.c_str())) != 0 && errno == EBUSY &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string error;
  if (unmounted != 0) {
    const bool busy = errno == EBUSY;
    error = "unmounting " + prefix_ + ": " + std::strerror(errno);
    if (busy) error += ", held by" + Holders(prefix_);
  }
  prefix_.clear();
  return error;
}

std::vector<std::string> WineSession::Environment(const std::string& locale) const {
  std::vector<std::string> environment = {"LANG=" + locale, "HOME=/tmp", "PATH=/usr/bin:/bin",
                                          "WINEPREFIX=" + prefix_};
  environment.insert(environment.end(), wine_.begin(), wine_.end());
  return environment;
}

}  // namespace rig::wine
