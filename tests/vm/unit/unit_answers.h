// How an emulated unit answers, whatever carries its reports: the poll
// command gets one input report with the ports, after the stale reports
// asked for; the unit goes away, or falls silent, at the exchange asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "unit_spec.h"

namespace vmunit {

constexpr std::size_t kPayloadSize = 64;

class UnitAnswers {
 public:
  explicit UnitAnswers(const UnitSpec& config) : config_(config) {}

  struct Reply {
    std::vector<std::vector<std::uint8_t>> reports;  // input reports, in order
    bool unplugAfter = false;                        // then the unit goes
  };

  // False when the unit goes instead of answering this output payload
  // (without its report-ID byte). Other output than the poll command gets
  // no reports.
  bool Answer(const std::uint8_t* payload, std::size_t length, Reply& reply);

  // Poll commands answered so far.
  std::uint32_t Exchanges() const { return exchanges_; }

 private:
  std::vector<std::uint8_t> Report(std::uint8_t port0, std::uint8_t port1,
                                   std::uint8_t echo) const;

  const UnitSpec& config_;
  std::atomic<std::uint32_t> exchanges_{0};
};

}  // namespace vmunit
