/*
 * Turns each poll command into the input reports that a unit sends back. UnitAnswers::Answer
 * numbers the exchange, looks up its fault, and builds either the scheduled reports or the stale
 * ones followed by the answer. The exchange number drives both fault and port levels, so a payload
 * that is refused must not advance it.
 */
#include "unit_answers.h"

#include "port_levels.h"

namespace unitmodel {
namespace {

constexpr std::uint8_t kStaleFill = 0xEE;

// Payload byte 0 repeats the command; bytes 1 and 2 carry the ports.
Report Framed(const UnitConfig& config, std::uint8_t port0, std::uint8_t port1, std::uint8_t echo) {
  Report report(kPayloadSize, 0);
  report[0] = kPollCommand;
  report[1] = port0;
  report[2] = port1;
  report[kEchoByte] = echo;
  // Inserted last, because the indexes above count within the payload and the ID shifts every byte
  // by one.
  if (config.inputReportId != 0) report.insert(report.begin(), config.inputReportId);
  return report;
}

// A short report still counts as an answer: it is built here at full length, with the fault noted
// in the exchange.
bool Answers(Fault fault) { return fault == Fault::kNone || fault == Fault::kShortReport; }

}  // namespace

// With faultAtExchange 3, kSilent hits exchanges 3, 4 and so on, while kReadFails hits 3 alone.
Fault FaultAt(const UnitConfig& config, std::uint32_t n) {
  const bool lasting = config.fault == Fault::kSilent || config.fault == Fault::kStaleOnly;
  const bool hits = config.faultAtExchange != 0 &&
                    (lasting ? n >= config.faultAtExchange : n == config.faultAtExchange);
  return hits ? config.fault : Fault::kNone;
}

Report AnswerReport(const UnitConfig& config, std::uint32_t n, std::uint8_t echo) {
  return Framed(config, PortLevel(config.ports, 0, n), PortLevel(config.ports, 1, n), echo);
}

bool UnitAnswers::Answer(const std::uint8_t* payload, std::size_t length, Exchange& exchange) {
  exchange = {};
  if (length < kPayloadSize || payload[0] != kPollCommand) return false;
  const std::uint8_t echo = payload[kEchoByte];
  // Port levels count from 0 and faults from 1, so the first command has n = 0 and looks up fault
  // 1.
  const std::uint32_t n = exchanges_++;
  exchange.fault = FaultAt(config_, n + 1);
  staleEcho_ = static_cast<std::uint8_t>(echo + 1);
  if (!Answers(exchange.fault)) return true;
  if (!config_.schedule.empty()) {
    bool answered = false;
    for (std::size_t i = 0; i < config_.schedule.size(); ++i) {
      const TimedReport& timed = config_.schedule[i];
      // With echo 0x10, entry 0 gets 0x11, entry 254 wraps round to 0x0F, and entry 255 starts
      // again at 0x11.
      const auto other = static_cast<std::uint8_t>(echo + 1 + i % 255);
      exchange.reports.push_back(timed.answer ? AnswerReport(config_, n, echo) : Stale(other));
      exchange.after.push_back(timed.after);
      answered = answered || timed.answer;
    }
    // Counts the exchange once, however many answers its schedule holds.
    if (answered) ++answered_;
    return true;
  }
  // The other 255 values in turn, so that none carries the real echo byte.
  for (std::uint32_t i = 0; i < config_.staleReports; ++i) {
    exchange.reports.push_back(Stale(static_cast<std::uint8_t>(echo + 1 + i % 255)));
  }
  exchange.reports.push_back(AnswerReport(config_, n, echo));
  ++answered_;
  return true;
}

Report UnitAnswers::Stale(std::uint8_t echo) const {
  return Framed(config_, kStaleFill, kStaleFill, echo);
}

}  // namespace unitmodel
