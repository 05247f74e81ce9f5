// The Windows entry: the arguments arrive as wide text.
#include <clocale>

#include "command_line.h"
#include "interrupt.h"
#include "program.h"
#include "run_end.h"

int wmain(int argc, wchar_t** argv) {
  portpoll::CatchInterrupts();
  // Where the user's locale is unknown the C locale stays, as in any C
  // program: the texts then end at their first character it cannot write.
  (void)std::setlocale(LC_ALL, "");
  portpoll::EndRun(portpoll::RunProgram(portpoll::ParseCommandLine(argc, argv)));
}
