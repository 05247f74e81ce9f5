// Before a Windows boot's cases: Wine's HID path run once. The emulated
// CPU translates that path, and the shared root hands over its code, the
// first time a boot runs it; on a busy machine the first answer has come
// later than portpoll's one-second read limit, and the boot's first case
// failed on it.
#pragma once

#include <string>
#include <vector>

#include "guest_case.h"

namespace vmcases {

// Polls one unit under Wine until a run has polled every cycle, at most
// three runs. No case: how each run ended, or why none could, is only
// given back to be shown.
std::vector<std::string> WarmUpWine(const Context& context);

}  // namespace vmcases
