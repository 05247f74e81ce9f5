// The Windows entry: the arguments arrive as wide text.
#include <clocale>

#include "command_line.h"
#include "interrupt.h"
#include "polling_run.h"

int wmain(int argc, wchar_t** argv) {
  portpoll::CatchInterrupts();
  std::setlocale(LC_ALL, "");
  portpoll::RunPolling(portpoll::ParseCommandLine(argc, argv));
}
