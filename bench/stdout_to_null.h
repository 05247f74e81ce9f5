// Sends standard output to /dev/null while it lives: the benchmarks write the
// program's lines, and their own report must stay readable.
#pragma once

namespace bench {

class StdoutToNull {
 public:
  StdoutToNull();
  ~StdoutToNull();
  StdoutToNull(const StdoutToNull&) = delete;
  StdoutToNull& operator=(const StdoutToNull&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace bench
