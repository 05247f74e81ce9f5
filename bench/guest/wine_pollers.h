// The Windows programs, run under Wine in one session of the boot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench_options.h"
#include "pollers.h"
#include "wine_session.h"

// Starts the session, once the unit is plugged (Wine lists the units as it
// starts), and gives for each Windows build portpoll.exe and, when given,
// the hidapi poller beside it. None without Windows builds; error says why
// the session did not start. The x64 portpoll.exe runs once more with its
// lines into a pipe.
std::vector<Poller> WinePollers(const Options& o, std::unique_ptr<rig::wine::WineSession>& session,
                                std::string& error);
