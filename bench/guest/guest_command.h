// One program of the VM comparison as the bench runs it: its command line
// and the options of its run under the rig's runner.
#pragma once

#include <string>
#include <vector>

#include "child.h"

struct Command {
  explicit Command(std::vector<std::string> words,
                   std::vector<std::string> environment = {"LANG=C.UTF-8"});

  std::vector<std::string> arguments;
  // Standard input on /dev/null (a console there makes Wine start a console
  // host per run), standard output on /dev/null unless captured, where it is
  // drained as a reader of a pipe would, and the error stream the bench's own.
  rig::process::ChildOptions options;
};

// Its standard output into a pipe, read as the lines come.
Command IntoPipe(Command command);
