#include <cstdio>

#include "text_blocks.h"

namespace portpoll {

void SendText(const char* bytes, std::size_t length) { std::fwrite(bytes, 1, length, stdout); }

}  // namespace portpoll
