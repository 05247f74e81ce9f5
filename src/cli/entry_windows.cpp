// The Windows entry: the arguments arrive as wide text.
#include <clocale>

#include "command_line.h"
#include "interrupt.h"
#include "program.h"
#include "run_end.h"

int wmain(int argc, wchar_t** argv) {
  portpoll::CatchInterrupts();
  std::setlocale(LC_ALL, "");
  portpoll::EndRun(portpoll::RunProgram(portpoll::ParseCommandLine(argc, argv)));
}
