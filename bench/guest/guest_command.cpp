#include "guest_command.h"

#include <chrono>
#include <utility>

namespace {

// Far longer than any run takes (2000 exchanges under Wine: about 30 s), so
// that a run that hangs fails the bench and says which.
constexpr std::chrono::seconds kRunLimit{120};

}  // namespace

Command::Command(std::vector<std::string> words, std::vector<std::string> environment)
    : arguments(std::move(words)) {
  options.environment = std::move(environment);
  options.in = rig::process::Stream::kDiscard;
  options.out = rig::process::Stream::kDiscard;
  options.err = rig::process::Stream::kInherit;
  options.limit = kRunLimit;
}

Command IntoPipe(Command command) {
  command.options.out = rig::process::Stream::kCapture;
  return command;
}
