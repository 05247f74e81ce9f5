/*
 * Turns one output payload into the input reports to send back. The count of answered polls picks
 * the port levels and the exchange at which the unit goes or falls silent; it moves on only once
 * an answer is built.
 */
#include "unit_answers.h"

#include <thread>

#include "port_levels.h"

namespace vmunit {
namespace {

constexpr std::uint8_t kPollCommand = 0x20;
constexpr std::uint8_t kStaleFill = 0xEE;

}  // namespace

bool UnitAnswers::Answer(const std::uint8_t* payload, std::size_t length, Reply& reply) {
  reply = {};
  if (length < kPayloadSize || payload[0] != kPollCommand) return true;
  const std::uint8_t echo = payload[kPayloadSize - 1];
  const std::uint32_t n = exchanges_;
  // n + 1 is this exchange's 1-based number: with silentFromExchange 3, n = 0 and 1 are answered
  // and n = 2 is not. The count then stays at 2, so the silence lasts.
  if (config_.silentFromExchange != 0 && n + 1 >= config_.silentFromExchange) return true;
  const bool unplugNow = config_.unplug != Unplug::kNever && config_.unplugAtExchange == n + 1;
  if (unplugNow && config_.unplug == Unplug::kInsteadOfAnswer) return false;
  if (config_.answerDelay.count() > 0) std::this_thread::sleep_for(config_.answerDelay);
  for (std::uint32_t i = 0; i < config_.staleReports; ++i) {
    // The cast wraps, so echo 0xFF gives 0x00 first; up to 255 stale reports all differ from the
    // echo.
    reply.reports.push_back(Report(kStaleFill, kStaleFill, static_cast<std::uint8_t>(echo + 1 + i)));
  }
  if (!config_.reportBeforeAnswer.empty()) reply.reports.push_back(config_.reportBeforeAnswer);
  reply.reports.push_back(
      Report(sim::PortLevel(config_.ports, 0, n), sim::PortLevel(config_.ports, 1, n), echo));
  reply.reports.back().resize(reply.reports.back().size() + config_.answerExcess, 0);
  reply.unplugAfter = unplugNow;
  exchanges_ = n + 1;
  return true;
}

std::vector<std::uint8_t> UnitAnswers::Report(std::uint8_t port0, std::uint8_t port1,
                                              std::uint8_t echo) const {
  std::vector<std::uint8_t> report(kPayloadSize, 0);
  report[0] = kPollCommand;
  report[1] = port0;
  report[2] = port1;
  report[kPayloadSize - 1] = echo;
  if (config_.inputReportId != 0) report.insert(report.begin(), config_.inputReportId);
  return report;
}

}  // namespace vmunit
