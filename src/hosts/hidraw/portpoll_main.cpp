// The Linux portpoll: the program on the system's hidraw nodes.
#include "entry_posix.h"
#include "hidraw_host.h"

int main(int argc, char** argv) {
  static hidraw::HidrawHost host;
  standin::UseHost(&host);
  portpoll::RunPosixMain(argc, argv);
}
