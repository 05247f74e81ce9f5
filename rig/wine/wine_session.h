// A Wine prefix made on the host, overlaid with a fresh tmpfs layer of its
// own, and a wineserver that stays until the session ends. Every unit that
// Windows programs should see must be plugged before the session starts:
// SetupAPI never lists one that comes later.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace rig::wine {

// The limit on each step of Wine's start, before the machine's time scale,
// far above a first start (docs/testing.md, "Where the time goes"), which
// load that comes after the scale was measured makes longer. A start that
// hangs is rare; the boot's own limit names the case it hangs in.
constexpr std::chrono::seconds kStartLimit{300};

class WineSession {
 public:
  // loader: the Wine loader that starts Wine's own processes. prepare, if
  // given, runs on the prefix as Wine will see it, before any Wine process
  // starts, and says what went wrong, or nothing.
  using Prepare = std::function<std::string(const std::string& prefix)>;
  WineSession(const std::string& prefix, const std::string& loader, const Prepare& prepare = {});
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Why the session could not start; empty once it has.
  const std::string& Error() const { return error_; }

  // Stops the server and removes the layer; why that failed (for a layer
  // still busy, the processes that hold it), or empty.
  std::string End();

  // The prefix as Wine sees it, in the session's own layer.
  const std::string& Prefix() const { return prefix_; }

  // The environment of a Windows program run in this session.
  std::vector<std::string> Environment(const std::string& locale) const;

 private:
  // Runs a step of Wine's start or end; what went wrong, or empty.
  std::string Step(const std::vector<std::string>& command) const;

  std::vector<std::string> wine_;  // wine.env's variables
  std::string prefix_;             // the prefix as Wine sees it; empty without one
  std::string error_;
};

}  // namespace rig::wine
