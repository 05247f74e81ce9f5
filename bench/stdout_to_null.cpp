#include "stdout_to_null.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace bench {

StdoutToNull::StdoutToNull() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null, STDOUT_FILENO);
  close(null);
}

StdoutToNull::~StdoutToNull() {
  // What is still buffered belongs to the lines, not to the report.
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
}

}  // namespace bench
