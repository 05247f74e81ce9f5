// The Windows calls that the device code makes, chosen here and only here:
// the SDK's on Windows, our stand-in of them elsewhere.
#pragma once

#if defined(_WIN32)
#include "win32/sdk_calls.h"
#else
#include "standin/standin_calls.h"
#endif
