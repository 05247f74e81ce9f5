// A Wine prefix made on the host, overlaid with a fresh tmpfs layer of its
// own, and a wineserver that stays until the session ends. Every unit that
// Windows programs should see must be plugged before the session starts:
// SetupAPI never lists one that comes later.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vmwine {

// Runs a program with its output discarded; what went wrong, or empty when
// it exited 0.
using Runner = std::function<std::string(const std::vector<std::string>& command,
                                         const std::vector<std::string>& environment)>;

class WineSession {
 public:
  // loader: the Wine loader that starts Wine's own processes.
  WineSession(const std::string& prefix, const std::string& loader, Runner run);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Why the session could not start; empty once it has.
  const std::string& Error() const { return error_; }

  // Stops the server and removes the layer; why that failed, or empty.
  std::string End();

  // The prefix as Wine sees it, in the session's own layer.
  const std::string& Prefix() const { return prefix_; }

  // The environment of a Windows program run in this session.
  std::vector<std::string> Environment(const std::string& locale) const;

 private:
  Runner run_;
  std::string prefix_;  // the prefix as Wine sees it; empty without one
  std::string error_;
};

}  // namespace vmwine
