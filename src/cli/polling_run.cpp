#include "polling_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "device_link.h"
#include "device_path_list.h"
#include "interrupt.h"
#include "platform_calls.h"
#include "poll_command.h"
#include "reading_line.h"
#include "run_end.h"
#include "text_output.h"

namespace portpoll {
namespace {

constexpr int kExitMissingUnit = 1;
constexpr int kExitCommunication = 2;

[[noreturn]] void ExitNotFound() {
  if (WriteText(L"USB-IO2が見つかりません")) WriteText(L"\n");
  EndRun(kExitMissingUnit);
}

// Polls with the units in the list; failures end the process at once and
// leave what is held to the operating system.
void Poll(const RunSettings& settings, DevicePathList& list,
          DeviceLink (&links)[kMaxDevices]) {
  const std::int32_t deviceCount = FindDevices(list);
  if (deviceCount == 0 || deviceCount < settings.highestSlot + 1) ExitNotFound();
  WriteText(L"USB-IO2の接続数 %i個\n", deviceCount);

  const int slots = std::min<std::int32_t>(deviceCount, kMaxDevices);
  DevicePathNode* node = list.head;
  for (int slot = 0; slot < slots; ++slot, node = node->next) {
    if (settings.selected[slot] && !links[slot].Open(node->path.c_str())) {
      ExitNotFound();
    }
  }

  std::uint8_t command[kPayloadSize] = {};
  std::uint8_t reply[kPayloadSize] = {};
  const ReadingLine line;
  for (std::int32_t cycle = 0; cycle < settings.cycles; ++cycle) {
    for (int slot = 0; slot < slots; ++slot) {
      if (!settings.selected[slot]) continue;
      if (Interrupted()) EndInterrupted();
      SetPollCommand(command);
      if (!links[slot].Exchange(command, reply)) {
        // An interrupt cuts the wait for the answer short; the unit is fine.
        if (Interrupted()) EndInterrupted();
        WriteText(L"USB-IO2(%i)と通信中にエラーが発生しました\n", slot);
        EndRun(kExitCommunication);
      }
      line.Write(cycle, slot, reply[1], reply[2]);
      // Polling on when the output takes nothing would only lose the lines.
      if (std::ferror(stdout)) EndRun(kExitOutputFailed);
    }
    // Alertable, so that an interrupt ends the pause.
    if (settings.intervalMs > 0) SleepEx(static_cast<DWORD>(settings.intervalMs), TRUE);
  }

  for (int slot = 0; slot < slots; ++slot) {
    if (settings.selected[slot]) links[slot].Close();
  }
}

}  // namespace

void RunPolling(const RunSettings& settings) {
  {
    DevicePathList list;
    // Declared after the list, so destroyed before it, slot 3 first.
    DeviceLink links[kMaxDevices];
    Poll(settings, list, links);
  }
  EndRun(0);
}

}  // namespace portpoll
