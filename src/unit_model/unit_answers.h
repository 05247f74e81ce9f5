// How a unit answers, whatever carries its reports: the poll command gets one
// input report with the port levels and the command's echo byte, after the
// stale reports asked for; the unit's fault decides which exchange goes wrong.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "unit_config.h"

namespace unitmodel {

// An input report as the unit sends it: its report ID in front when the unit
// numbers them, then the payload.
using Report = std::vector<std::uint8_t>;

// The answer to the poll command of exchange n (counted from 0) with this
// echo byte.
Report AnswerReport(const UnitConfig& config, std::uint32_t n, std::uint8_t echo);

class UnitAnswers {
 public:
  // The unit's settings are read at each exchange, so that a test may change
  // them between exchanges.
  explicit UnitAnswers(const UnitConfig& config) : config_(config) {}
  UnitAnswers(const UnitAnswers&) = delete;
  UnitAnswers& operator=(const UnitAnswers&) = delete;

  struct Exchange {
    Fault fault = Fault::kNone;   // what hits this exchange
    std::vector<Report> reports;  // to send, in order; none when the fault withholds them
    // How long after the command each report goes, by the unit's schedule;
    // empty for all of them at once.
    std::vector<std::chrono::milliseconds> after;
  };

  // False for an output payload (without its report-ID byte) that is not the
  // poll command: the unit does nothing with it.
  bool Answer(const std::uint8_t* payload, std::size_t length, Exchange& exchange);

  // A report with another echo byte than the last command's.
  Report StaleReport() const { return Stale(staleEcho_); }

  // Poll commands taken so far, and those answered.
  std::uint32_t Exchanges() const { return exchanges_; }
  std::uint32_t Answered() const { return answered_; }
  // Both back to none: the next poll command is exchange 1 again, with its
  // fault and port levels.
  void ResetCounts() {
    exchanges_ = 0;
    answered_ = 0;
  }

 private:
  Report Stale(std::uint8_t echo) const;

  const UnitConfig& config_;
  std::atomic<std::uint32_t> exchanges_{0};
  std::atomic<std::uint32_t> answered_{0};
  std::uint8_t staleEcho_ = 0;
};

}  // namespace unitmodel
