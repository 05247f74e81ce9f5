/*
 * Flushes after each line, so that none waits in a block-buffered stdout.
 */
#include "say.h"

#include <cstdio>

void Say(const std::string& key, const std::string& value) {
  std::printf("portpoll-bench: %s %s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}
