// Runs one program of the VM comparison to its end, within a time limit.
#pragma once

#include <string>
#include <vector>

// Where a run's standard output goes. A pipe is drained by the caller as a
// reader of the program's lines would; /dev/null takes each write at once.
enum class Output { kNull, kPipe };

struct Command {
  std::vector<std::string> arguments;
  std::vector<std::string> environment{"LANG=C.UTF-8"};
  Output output = Output::kNull;
};

// The user and system time that the kernel accounts to a run.
struct CpuTimes {
  double userSeconds = 0;
  double systemSeconds = 0;
};

// Far longer than any run takes (2000 exchanges under Wine: about 30 s), so
// that a run that hangs fails the bench and says which.
constexpr unsigned kRunLimitSeconds = 120;
constexpr int kKilledAtLimit = -1;

// Runs the command with standard input on /dev/null (a console there makes
// Wine start a console host per run), its output as the command says, and
// its error stream on /dev/null too when quiet. Its exit code, 128 and the
// signal that ended it, or kKilledAtLimit.
int Run(const Command& command, CpuTimes& cpu, bool quiet = false);

// How a run that failed ended, from Run's result.
std::string Ended(int code);
