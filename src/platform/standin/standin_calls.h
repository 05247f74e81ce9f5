// Our own stand-in for the Windows device-interface, HID and file calls that
// the device code uses, for systems that have no Windows SDK: one header for
// each SDK header that win32/sdk_calls.h includes. It declares only those
// names, with the record layouts and results the device code relies on; the
// devices behind it come from the host chosen (host.h).
#pragma once

#include "standin_fileapi.h"
#include "standin_hidpi.h"
#include "standin_hidsdi.h"
#include "standin_setupapi.h"
#include "standin_synchapi.h"
#include "standin_windef.h"
