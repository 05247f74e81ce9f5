#include "polling_run.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "device_link.h"
#include "device_path_list.h"
#include "interrupt.h"
#include "platform_calls.h"
#include "poll_command.h"
#include "reading_line.h"
#include "text_blocks.h"
#include "text_output.h"
#include "unit_wire.h"

namespace portpoll {

// The run's list and links.
struct RunHoldings {
  DevicePathList list;
  // Declared after the list, so destroyed before it, slot 3 first.
  DeviceLink links[kMaxDevices];
};

// What a run that did not complete holds, reachable until the process ends
// and the operating system releases it; of external linkage, so that the
// compiler keeps the store.
RunHoldings* heldToTheEnd = nullptr;

namespace {

RunOutcome NotFound() {
  if (WriteText(L"USB-IO2が見つかりません")) WriteText(L"\n");
  return RunOutcome::kUnitNotFound;
}

// Polls with the units in the list, and closes the links it opened once
// every cycle has run. Out of line and hot: the compiler builds code that
// the entry runs once for size, and this loop is where the run spends.
[[gnu::hot, gnu::noinline]] RunOutcome Poll(const RunSettings& settings, DevicePathList& list,
                                            DeviceLink (&links)[kMaxDevices]) {
  const std::int32_t deviceCount = FindDevices(list);
  if (deviceCount == 0 || deviceCount < settings.highestSlot + 1) return NotFound();
  WriteText(L"USB-IO2の接続数 %i個\n", deviceCount);

  const int slots = std::min<std::int32_t>(deviceCount, kMaxDevices);
  DevicePathNode* node = list.head;
  for (int slot = 0; slot < slots; ++slot, node = node->next) {
    if (settings.selected[slot] && !links[slot].Open(node->path.c_str())) return NotFound();
  }

  std::uint8_t command[kPayloadSize] = {};
  std::uint8_t reply[kPayloadSize] = {};
  const ReadingLine line;
  for (std::int32_t cycle = 0; cycle < settings.cycles; ++cycle) {
    for (int slot = 0; slot < slots; ++slot) {
      if (!settings.selected[slot]) continue;
      if (Interrupted()) return RunOutcome::kInterrupted;
      SetPollCommand(command);
      if (!links[slot].Exchange(command, reply)) {
        // An interrupt cuts the wait for the answer short; the unit is fine.
        if (Interrupted()) return RunOutcome::kInterrupted;
        WriteText(L"USB-IO2(%i)と通信中にエラーが発生しました\n", slot);
        return RunOutcome::kCommunicationFailed;
      }
      line.Write(cycle, slot, reply[kPort0Byte], reply[kPort1Byte]);
      // Polling on when the output takes nothing would only lose the lines.
      if (OutputFailed()) return RunOutcome::kOutputFailed;
    }
    // Alertable, so that an interrupt ends the pause.
    if (settings.intervalMs > 0) SleepEx(static_cast<DWORD>(settings.intervalMs), TRUE);
  }

  for (int slot = 0; slot < slots; ++slot) {
    if (settings.selected[slot]) links[slot].Close();
  }
  return RunOutcome::kCompleted;
}

}  // namespace

RunOutcome RunPolling(const RunSettings& settings) {
  auto holdings = std::make_unique<RunHoldings>();
  const RunOutcome outcome = Poll(settings, holdings->list, holdings->links);
  if (outcome != RunOutcome::kCompleted) heldToTheEnd = holdings.release();
  return outcome;
}

}  // namespace portpoll
