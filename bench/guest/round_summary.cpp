/*
 * Takes the median from a sorted copy, so values must not be empty; 4 1 3 2 gives "3 4 1 3 2".
 */
#include "round_summary.h"

#include <algorithm>
#include <sstream>

std::string Summary(const std::vector<double>& values) {
  std::ostringstream text;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  text << sorted[sorted.size() / 2];
  for (double value : values) text << ' ' << value;
  return text.str();
}
