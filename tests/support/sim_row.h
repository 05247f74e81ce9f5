// A run of portpoll-sim as a row of a table: scenario, arguments and locale
// against the exact output bytes and exit code they end in.
#pragma once

#include <string>
#include <vector>

namespace support {

struct SimRow {
  const char* name;
  std::string scenario;
  std::vector<std::string> arguments;
  std::string out;
  int exitCode;
  std::string locale = "C.UTF-8";
};

// Runs every row and expects its output, its exit code and nothing on the
// error stream; a failure names its row.
void ExpectRuns(const std::vector<SimRow>& rows);

}  // namespace support
