// A USB unit's interrupt endpoints, as its USB interface in sysfs tells.
#pragma once

#include <string>

// Says "interval usb ep_02 1ms ep_81 1ms": each endpoint of the interface
// behind the hidraw node and the interval that the kernel polls it at.
void SayEndpointIntervals(const std::string& node);
