// Cases for every program under test: a unit that sends its reports at set
// times after each command, against the exchange's limit and its hand-over;
// under Wine also the times of the hand-over itself.
#pragma once

#include <vector>

#include "guest_case.h"

namespace vmcases {

std::vector<Case> LimitCases(const Target& target);

}  // namespace vmcases
