// The pollers and the unit's thread all run on one CPU: where the scheduler
// puts them otherwise changes from run to run, and with it the cost of every
// wake-up.
#pragma once

// Keeps the calling thread, and the threads and processes it starts from
// now on, on that CPU.
void StayOnOneCpu();
