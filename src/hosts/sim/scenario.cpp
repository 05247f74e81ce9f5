/*
 * Turns scenario text into interfaces on a simulated host. The text is cut into entries, an entry
 * into words, and each option word sets fields of one InterfaceConfig, which reaches the host only
 * once its whole entry has parsed. A bad word ends the load: false travels up through the readers,
 * and the entry's reader puts the text to show into error. Entries before the bad one have been
 * added by then, so a failed load can leave the host partly filled.
 */
#include "scenario.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace sim {

using unitmodel::Fault;

const char kDefaultScenario[] = "unit ports=01,a0; unit product=0121 ports=80,3c";

namespace {

// The whole text has to be the number: for 12x strtoul stops at the x, so *end is not the
// terminator. errno is cleared first because strtoul sets it on overflow but does not reset it. A
// leading minus is refused here, since strtoul would accept it and wrap the value around.
bool ReadUnsigned(const std::string& text, int base, unsigned long max, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text.c_str(), &end, base);
  return errno == 0 && *end == '\0' && text[0] != '-' && value <= max;
}

// Leaves out as it was on failure. The cast does not check, so max must fit Number.
template <typename Number>
bool Read(const std::string& text, int base, unsigned long max, Number& out) {
  unsigned long value;
  if (!ReadUnsigned(text, base, max, value)) return false;
  out = static_cast<Number>(value);
  return true;
}

bool ReadFault(const std::string& value, InterfaceConfig& config) {
  const std::size_t at = value.find('@');
  // Exchanges count from 1, so 0 is refused. For read@3, at is 4 and the count is 3.
  if (at == std::string::npos ||
      !Read(value.substr(at + 1), 10, 1000000000, config.faultAtExchange) ||
      config.faultAtExchange == 0) {
    return false;
  }
  const std::string kind = value.substr(0, at);
  if (kind == "write") config.fault = Fault::kWriteFails;
  else if (kind == "short-write") config.fault = Fault::kShortWrite;
  else if (kind == "read") config.fault = Fault::kReadFails;
  else if (kind == "short-report") config.fault = Fault::kShortReport;
  else if (kind == "gone") config.fault = Fault::kGone;
  else if (kind == "silent") config.fault = Fault::kSilent;
  else if (kind == "stale-only") config.fault = Fault::kStaleOnly;
  else return false;
  return true;
}

// KIND@MS or other@FROM..TO/GAP, one report or a run of them, after each
// poll command; the times in milliseconds, the list comma-separated.
bool ReadSchedule(const std::string& value, InterfaceConfig& config) {
  // Bounds the whole schedule, not one item: other@0..60000/1 alone makes 60001 reports, so a
  // second such run is refused.
  constexpr std::size_t kMostReports = 100000;
  std::istringstream items(value);
  std::string item;
  while (std::getline(items, item, ',')) {
    const std::size_t at = item.find('@');
    if (at == std::string::npos) return false;
    const std::string kind = item.substr(0, at);
    const std::string times = item.substr(at + 1);
    const std::size_t dots = times.find("..");
    const std::size_t slash = times.find('/');
    unsigned from = 0;
    unsigned to = 0;
    unsigned gap = 1;
    if (dots == std::string::npos) {
      if (!Read(times, 10, 60000, from)) return false;
      to = from;
    } else if (slash == std::string::npos || slash < dots ||
               !Read(times.substr(0, dots), 10, 60000, from) ||
               !Read(times.substr(dots + 2, slash - dots - 2), 10, 60000, to) ||
               !Read(times.substr(slash + 1), 10, 60000, gap) || gap == 0 || to < from ||
               kind != "other") {
      return false;
    }
    if (kind != "answer" && kind != "other") return false;
    for (unsigned ms = from; ms <= to; ms += gap) {
      if (config.schedule.size() == kMostReports) return false;
      config.schedule.push_back({std::chrono::milliseconds(ms), kind == "answer"});
    }
  }
  // Items may be written in any order; reports due at the same time keep the order they were
  // written in.
  std::stable_sort(config.schedule.begin(), config.schedule.end(),
                   [](const unitmodel::TimedReport& a, const unitmodel::TimedReport& b) {
                     return a.after < b.after;
                   });
  return !config.schedule.empty();
}

bool ReadOption(const std::string& word, InterfaceConfig& config) {
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = word.substr(0, equals);
  const std::string value = word.substr(equals + 1);
  if (key == "product") return Read(value, 16, 0xFFFF, config.productId);
  if (key == "in") return Read(value, 10, 0xFFFF, config.inputLength);
  if (key == "out") return Read(value, 10, 0xFFFF, config.outputLength);
  if (key == "stale") return Read(value, 10, 1000, config.staleReports);
  if (key == "delay") {
    unsigned ms = 0;
    if (!Read(value, 10, 60000, ms)) return false;
    config.answerDelay = std::chrono::milliseconds(ms);
    return true;
  }
  if (key == "fault") return ReadFault(value, config);
  if (key == "sends") return ReadSchedule(value, config);
  if (key == "ports") {
    const std::size_t comma = value.find(',');
    return comma != std::string::npos && Read(value.substr(0, comma), 16, 0xFF, config.ports[0]) &&
           Read(value.substr(comma + 1), 16, 0xFF, config.ports[1]);
  }
  if (key == "open") {
    if (value == "discovery") config.openFault = OpenFault::kAtDiscovery;
    else if (value == "run") config.openFault = OpenFault::kAtRun;
    else if (value == "always") config.openFault = OpenFault::kAlways;
    else return false;
    return true;
  }
  if (key == "detail") {
    if (value == "fail") {
      config.detail = standin::DetailAnswer::kFails;
      return true;
    }
    config.detail = standin::DetailAnswer::kReportsSize;
    // Searching back from position 0 matches only at the start, so this is a prefix test; 5 is the
    // length of the prefix.
    return value.rfind("size:", 0) == 0 &&
           Read(value.substr(5), 10, 0xFFFFFFFF, config.reportedDetailSize);
  }
  // For the three keys below, the assigned flag is also the result: fail sets it and succeeds,
  // while any other value is refused.
  const bool fails = value == "fail";
  if (key == "attributes") return (config.attributesFail = fails);
  if (key == "preparsed") return (config.preparsedFails = fails);
  if (key == "caps") return (config.capsFail = fails);
  return false;
}

bool ReadInterface(const std::string& entry, SimHost& host, std::string& error) {
  std::istringstream words(entry);
  std::string kind;
  // A blank or comment-only entry adds nothing and is no error, so a trailing ';' is fine.
  if (!(words >> kind)) return true;
  if (kind == "no-interface-set") {
    host.FailListing();
    return true;
  }
  InterfaceConfig config;
  std::string word;
  if (kind == "device") {
    // The size test comes before word[4] and the substrings, which rely on it: four digits, a
    // colon, four digits.
    const bool named = words >> word && word.size() == 9 && word[4] == ':' &&
                       Read(word.substr(0, 4), 16, 0xFFFF, config.vendorId) &&
                       Read(word.substr(5), 16, 0xFFFF, config.productId);
    if (!named) {
      error = "device " + word;
      return false;
    }
  } else if (kind != "unit") {
    error = kind;
    return false;
  }
  while (words >> word) {
    if (!ReadOption(word, config)) {
      error = word;
      return false;
    }
  }
  host.Add(config);
  return true;
}

}  // namespace

bool LoadScenario(const std::string& text, SimHost& host, std::string& error) {
  std::string entry;
  // The added newline closes the last entry, so text without a final separator needs no step after
  // the loop.
  for (char c : text + "\n") {
    if (c == '\n' || c == ';') {
      // Without a '#', comment is npos and substr keeps the whole entry. The text is split first,
      // so a ';' ends a comment just as a newline does.
      const std::size_t comment = entry.find('#');
      if (!ReadInterface(entry.substr(0, comment), host, error)) return false;
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  return true;
}

}  // namespace sim
