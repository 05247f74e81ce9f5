#include "run_end.h"

#include <cstdio>
#include <cstdlib>

#include "interrupt.h"

namespace portpoll {

void EndRun(int exitCode) {
  if (Interrupted()) EndInterrupted();
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::exit(written ? exitCode : kExitOutputFailed);
}

}  // namespace portpoll
