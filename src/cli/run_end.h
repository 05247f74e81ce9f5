// Every end of the program but a crash goes through here.
#pragma once

namespace portpoll {

// Standard output could not be written; no text says so, as the output is
// what failed.
constexpr int kExitOutputFailed = 3;

// Ends the process with exitCode, after the buffered texts have gone out;
// as interrupted when an interrupt came, and with kExitOutputFailed instead
// of 0 when standard output could not take every text.
[[noreturn]] void EndRun(int exitCode);

}  // namespace portpoll
