// The markers of the bench's counting mode, which the VM's /init executes
// when asked (rig/vm/vm_init.cpp), so that the instruction counter that
// watches the VM notes the counts at both ends of a run.
#pragma once

// Keeps /init's answer pending for MarkOrExit, in every thread started
// after it: a thread that did not block it would die of it.
void PrepareMarkers();

// Asks /init for a marker and waits until it has been executed; exits the
// guest program when /init does not answer.
void MarkOrExit();
