// One wait for a condition that some other process or thread makes true.
#pragma once

#include <chrono>
#include <functional>

namespace rig::process {

// Asks every step until it holds; false once the limit (before the
// machine's time scale) has passed first.
bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(1));

}  // namespace rig::process
