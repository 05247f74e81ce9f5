// What the POSIX entry's text blocks need of its interrupts.
#pragma once

namespace portpoll {

// Waits until fd takes a write again, as a pipe or socket that a reader
// empties; false when an interrupt came, before the wait or in it, which
// it cuts short like any other wait of the run.
bool AwaitWritable(int fd);

}  // namespace portpoll
