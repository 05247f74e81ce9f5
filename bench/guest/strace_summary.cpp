/*
 * Splits each row of the table at white space and keeps those that start with a digit, which drops
 * the headings and the dashed rules.
 */
#include "strace_summary.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

std::map<std::string, long> ReadStraceSummary(const std::string& path) {
  std::map<std::string, long> counts;
  std::ifstream summary(path);
  for (std::string line; std::getline(summary, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // % time, seconds, usecs/call, calls, [errors], syscall
    if (words.size() < 5 || !std::isdigit(static_cast<unsigned char>(words[0][0]))) continue;
    // The errors column is blank for a call that never failed, so the name is the fifth or sixth
    // word, while the calls stay fourth.
    counts[words.back()] = std::atol(words[3].c_str());
  }
  return counts;
}
