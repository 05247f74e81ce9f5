// The Linux portpoll's host: the system's hidraw nodes.
#include "hidraw_host.h"

standin::Host& standin::DefaultHost() {
  static hidraw::HidrawHost host;
  return host;
}
