// The stand-in's device files, as fileapi.h, ioapiset.h, handleapi.h and
// errhandlingapi.h declare them, with OVERLAPPED of minwinbase.h.
#pragma once

#include "standin_windef.h"

// An operation in flight on a handle opened with FILE_FLAG_OVERLAPPED.
// Internal and InternalHigh belong to the stand-in: the result and the
// bytes moved. hEvent is signalled when the operation ends.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// Access, sharing and creation values as Windows defines them.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1u;
constexpr DWORD FILE_SHARE_WRITE = 0x2u;
constexpr DWORD OPEN_EXISTING = 3u;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Device I/O is overlapped only: a handle opened with FILE_FLAG_OVERLAPPED,
// an OVERLAPPED with an event, one operation at a time per handle. A write
// ends at once; a read ends at once when the host has a report, otherwise
// it is left pending until a wait on its event, CancelIo or CloseHandle.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped);
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait);
BOOL CancelIo(HANDLE file);
// Devices and events.
BOOL CloseHandle(HANDLE object);
DWORD GetLastError();
