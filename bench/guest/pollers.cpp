#include "pollers.h"

Command PortpollCommand(const Options& o, long n) {
  return {{o.portpoll, "/c" + std::to_string(n)}};
}

std::vector<Poller> LinuxPollers(const Options& o, const std::string& node) {
  const auto onNode = [&node](const std::string& program, const char* mode) {
    return [program, mode, node](long n) {
      Command command{{program, node, std::to_string(n)}};
      if (*mode) command.arguments.push_back(mode);
      return command;
    };
  };
  return {{"portpoll", [&o](long n) { return PortpollCommand(o, n); }},
          {"portpoll>pipe",
           [&o](long n) {
             Command command = PortpollCommand(o, n);
             command.output = Output::kPipe;
             return command;
           }},
          {"hidapi", onNode(o.hidapi, "")},
          {"hidapi+timeout", onNode(o.hidapi, "timeout")},
          {"bare", onNode(o.bare, "")},
          {"bare+wait", onNode(o.bare, "wait")},
          {"bare+lines", onNode(o.bare, "lines")}};
}
