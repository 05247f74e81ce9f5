#include "run_end.h"

#include <cstdio>
#include <cstdlib>

#include "interrupt.h"

namespace portpoll {

void EndRun(int exitCode) {
  if (Interrupted()) EndInterrupted();
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  // A failure of the run keeps its own code; only success turns into 3.
  std::exit(written || exitCode != 0 ? exitCode : kExitOutputFailed);
}

}  // namespace portpoll
