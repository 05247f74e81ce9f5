// The Windows tests' children: this executable again, in another role.
#pragma once

#include <windows.h>

#include <string>

// Starts this executable with the arguments, its standard output on out,
// the other standard handles and every inheritable handle inherited.
inline bool StartSelf(const std::wstring& arguments, HANDLE out, PROCESS_INFORMATION& child) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  child = {};
  return CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child) != FALSE;
}
