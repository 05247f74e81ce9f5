// The bytes a program under test writes for the cases' UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace vmcases {

struct Target;

// LF line breaks as CRLF.
std::string WithCrLf(const std::string& text);

// UTF-8 with LF on Linux; on Windows CRLF, in code page 932 under ja_JP and,
// where the locale's code page has no Japanese, each text up to its first
// Japanese character.
std::string Expected(const Target& target, const std::vector<std::string>& texts,
                     const std::string& locale);

}  // namespace vmcases
