/*
 * Judges a report by its length before touching the buffer, so a refused or passed-over report
 * leaves the buffer as it was.
 */
#include "input_report.h"

#include <cstring>

#include "standin_calls.h"
#include "unit_wire.h"

namespace hidraw {

standin::Transfer FitInputReport(const std::uint8_t* report, std::size_t length,
                                 std::uint8_t* buffer, std::uint32_t capacity) {
  if (length > capacity) return {false, 0, ERROR_INVALID_USER_BUFFER};
  // Neither ok nor an error: passedOver keeps the read pending.
  if (length < portpoll::kReportSize) return {false, 0, 0, true};
  std::memcpy(buffer, report, length);
  if (length < capacity) std::memset(buffer + length, 0, capacity - length);
  return {true, capacity, 0};
}

}  // namespace hidraw
