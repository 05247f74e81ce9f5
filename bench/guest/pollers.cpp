/*
 * Builds the list of Linux pollers as closures that make a fresh command from an exchange count,
 * then appends variants of three of them that wrap the same command in taskset.
 */
#include "pollers.h"

namespace {

// The pollers inherit the guest's single CPU; taskset lets the run use
// both of the VM's.
Poller OnEitherCpu(const Poller& pinned) {
  return {
      pinned.name + "@any",
      [command = pinned.command](long n) {
        Command unpinned = command(n);
        unpinned.arguments.insert(unpinned.arguments.begin(), {"/usr/bin/taskset", "-c", "0,1"});
        return unpinned;
      },
      false, false};
}

}  // namespace

Command PortpollCommand(const Options& o, long n) {
  return Command({o.portpoll, "/c" + std::to_string(n)});
}

std::vector<Poller> LinuxPollers(const Options& o, const std::string& node) {
  const auto onNode = [&node](const std::string& program, const char* mode) {
    // Copies its strings, as it outlives this call; the portpoll entries hold a reference to o
    // instead, so o must outlive the list.
    return [program, mode, node](long n) {
      Command command({program, node, std::to_string(n)});
      if (*mode) command.arguments.push_back(mode);
      return command;
    };
  };
  std::vector<Poller> pollers = {
      {"portpoll", [&o](long n) { return PortpollCommand(o, n); }},
      {"portpoll>pipe", [&o](long n) { return IntoPipe(PortpollCommand(o, n)); }},
      {"hidapi", onNode(o.hidapi, "")},
      {"hidapi+timeout", onNode(o.hidapi, "timeout")},
      {"bare", onNode(o.bare, "")},
      {"bare+wait", onNode(o.bare, "wait")},
      {"bare+lines", onNode(o.bare, "lines")}};
  for (const char* name : {"portpoll", "portpoll>pipe", "bare+wait"}) {
    // By index, since push_back may move the elements; the appended name ends in "@any" and so
    // does not match again.
    for (std::size_t i = 0; i < pollers.size(); ++i) {
      if (pollers[i].name == name) pollers.push_back(OnEitherCpu(pollers[i]));
    }
  }
  return pollers;
}
