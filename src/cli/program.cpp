/*
 * Chooses between polling and refusing; a refusal keeps its outcome even when its text cannot be
 * written.
 */
#include "program.h"

#include "polling_run.h"
#include "text_output.h"

namespace portpoll {

RunOutcome RunProgram(const std::optional<RunSettings>& settings) {
  if (settings) return RunPolling(*settings);
  WriteText(L"%i個以上の指定はサポートしていません", kMaxDevices);
  return RunOutcome::kSlotOutOfRange;
}

}  // namespace portpoll
