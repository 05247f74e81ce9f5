#include "unit_answers.h"

#include "port_levels.h"

namespace unitmodel {
namespace {

constexpr std::uint8_t kStaleFill = 0xEE;

// Payload byte 0 repeats the command; bytes 1 and 2 carry the ports.
Report Framed(const UnitSpec& spec, std::uint8_t port0, std::uint8_t port1, std::uint8_t echo) {
  Report report(kPayloadSize, 0);
  report[0] = kPollCommand;
  report[1] = port0;
  report[2] = port1;
  report[kEchoIndex] = echo;
  if (spec.inputReportId != 0) report.insert(report.begin(), spec.inputReportId);
  return report;
}

bool Answers(Fault fault) { return fault == Fault::kNone || fault == Fault::kShortReport; }

}  // namespace

Fault FaultAt(const UnitSpec& spec, std::uint32_t n) {
  const bool lasting = spec.fault == Fault::kSilent || spec.fault == Fault::kStaleOnly;
  const bool hits = spec.faultAtExchange != 0 &&
                    (lasting ? n >= spec.faultAtExchange : n == spec.faultAtExchange);
  return hits ? spec.fault : Fault::kNone;
}

Report AnswerReport(const UnitSpec& spec, std::uint32_t n, std::uint8_t echo) {
  return Framed(spec, PortLevel(spec.ports, 0, n), PortLevel(spec.ports, 1, n), echo);
}

bool UnitAnswers::Answer(const std::uint8_t* payload, std::size_t length, Exchange& exchange) {
  exchange = {};
  if (length < kPayloadSize || payload[0] != kPollCommand) return false;
  const std::uint8_t echo = payload[kEchoIndex];
  const std::uint32_t n = exchanges_++;
  exchange.fault = FaultAt(spec_, n + 1);
  staleEcho_ = static_cast<std::uint8_t>(echo + 1);
  if (!Answers(exchange.fault)) return true;
  // The other 255 values in turn, so that none carries the real echo byte.
  for (std::uint32_t i = 0; i < spec_.staleReports; ++i) {
    exchange.reports.push_back(Stale(static_cast<std::uint8_t>(echo + 1 + i % 255)));
  }
  exchange.reports.push_back(AnswerReport(spec_, n, echo));
  ++answered_;
  return true;
}

Report UnitAnswers::Stale(std::uint8_t echo) const {
  return Framed(spec_, kStaleFill, kStaleFill, echo);
}

}  // namespace unitmodel
