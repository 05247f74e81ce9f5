// What the main of a POSIX executable does once it has chosen the
// stand-in's host: the arguments arrive as multibyte text in the locale.
#pragma once

namespace portpoll {

// Runs the program on the command line and ends the process.
[[noreturn]] void RunPosixMain(int argc, char** argv);

}  // namespace portpoll
