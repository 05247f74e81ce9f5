// How a figure taken once per round goes to the host.
#pragma once

#include <string>
#include <vector>

// The median, then every value in the order taken, so that the host can
// pair the values of two programs within a round.
std::string Summary(const std::vector<double>& values);
