// Counts every heap allocation of the process. The C allocation functions
// are replaced in the benchmark binary; operator new reaches them too, as
// the C++ runtime allocates through malloc.
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t AllocationCount();

// False when the replacement is not the one in use: a count of 0 would then
// prove nothing.
bool AllocationCounterWorks();

}  // namespace bench
