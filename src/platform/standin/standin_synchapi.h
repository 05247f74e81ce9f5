// The stand-in's events, waits and APCs, as synchapi.h declares them, with
// the thread of processthreadsapi.h and the tick of sysinfoapi.h.
#pragma once

#include "standin_windef.h"

using PAPCFUNC = void (*)(ULONG_PTR);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_IO_COMPLETION = 0xC0u;
constexpr DWORD WAIT_TIMEOUT = 258u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Unnamed events only.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
// Waiting on the event of a pending read is waiting for the host's report.
// An alertable wait also ends, with WAIT_IO_COMPLETION, once an APC queued
// to the thread has run, or a signal handler, this system's kind of APC; an
// APC queued just before the wait ends it too.
DWORD WaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);
// The stand-in has one thread. Safe to call from a signal handler; one APC
// is held at a time, a later one replaces it.
DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, ULONG_PTR data);
HANDLE GetCurrentThread();
DWORD GetTickCount();
