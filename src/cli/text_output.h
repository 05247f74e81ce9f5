// All of the program's text goes out here: formatted as wide text, then
// converted through the locale onto a byte-oriented standard output.
#pragma once

namespace portpoll {

// Writes the text up to the first character that the locale cannot encode;
// true when all of it was written.
bool WriteText(const wchar_t* format, ...);

}  // namespace portpoll
