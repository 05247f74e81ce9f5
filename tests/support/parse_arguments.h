// ParseCommandLine on wide arguments as the entry hands them over, with the
// program's name in front.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"

namespace support {

inline std::optional<portpoll::RunSettings> Parse(std::vector<std::wstring> arguments) {
  arguments.insert(arguments.begin(), L"portpoll");
  std::vector<wchar_t*> argv;
  for (std::wstring& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return portpoll::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace support
