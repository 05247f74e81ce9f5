// Cases for every program under test: a unit that sends its reports at set
// times after each command, against the exchange's limit; under Wine also
// how long a report already queued takes to read.
#pragma once

#include <vector>

#include "guest_case.h"

namespace vmcases {

std::vector<Case> LimitCases(const Target& target);

}  // namespace vmcases
