#include "text_output.h"

#include <climits>
#include <cstdarg>
#include <cwchar>

#include "text_blocks.h"

namespace portpoll {
namespace {

// Longer than any text of the program.
constexpr std::size_t kMaxTextLength = 256;

}  // namespace

// Variadic as swprintf is: a parameter pack would hand its arguments to
// swprintf just as unchecked, for no compiler checks a wide format.
// NOLINTNEXTLINE(cert-dcl50-cpp)
bool WriteText(const wchar_t* format, ...) {
  wchar_t text[kMaxTextLength];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vswprintf(text, kMaxTextLength, format, arguments);
  va_end(arguments);
  // Also negative when the text does not fit the buffer; nothing is sent then.
  if (length < 0) return false;

  // Room for the most wcrtomb can store, so the loop needs no bounds check.
  char bytes[kMaxTextLength * MB_LEN_MAX];
  std::size_t used = 0;
  std::mbstate_t state{};
  bool complete = true;
  for (int i = 0; i < length; ++i) {
    const std::size_t size = std::wcrtomb(bytes + used, text[i], &state);
    if (size == static_cast<std::size_t>(-1)) {
      complete = false;
      break;
    }
    used += size;
  }
  SendText(bytes, used);
  return complete;
}

}  // namespace portpoll
