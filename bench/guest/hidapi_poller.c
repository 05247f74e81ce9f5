/* A minimal poller on hidapi (its hidraw backend on Linux, its Windows
   backend in the Windows build): per exchange hid_write of the poll command
   and hid_read of its answer, on a device opened by its path, or with
   "first" on the first device of the unit's vendor that hid_enumerate
   lists. With "timeout", hid_read_timeout bounds each read by a second, as
   portpoll's read time-out does.
   Usage: hidapi_poller PATH|first EXCHANGES [timeout] */
#include <hidapi/hidapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "poll_report.h"

static hid_device* OpenDevice(const char* path) {
  if (strcmp(path, "first") != 0) return hid_open_path(path);
  struct hid_device_info* found = hid_enumerate(kVendorId, 0);
  hid_device* device = found ? hid_open_path(found->path) : NULL;
  hid_free_enumeration(found);
  return device;
}

int main(int argc, char** argv) {
  const int bounded = argc == 4 && strcmp(argv[3], "timeout") == 0;
  if (argc != 3 && !bounded) {
    fprintf(stderr, "usage: hidapi_poller PATH|first EXCHANGES [timeout]\n");
    return 64;
  }
  const long exchanges = strtol(argv[2], NULL, 10);
  if (hid_init() != 0) return 1;
  hid_device* device = OpenDevice(argv[1]);
  if (!device) {
    fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  unsigned char command[kReportSize];
  unsigned char answer[kPayloadSize] = {0};
  SetPollReport(command);
  for (long i = 0; i < exchanges; ++i) {
    if (hid_write(device, command, sizeof command) != (int)sizeof command) {
      fprintf(stderr, "hid_write failed\n");
      return 2;
    }
    int got;
    do {
      got = bounded ? hid_read_timeout(device, answer, sizeof answer, kReadTimeoutMs)
                    : hid_read(device, answer, sizeof answer);
    } while (got == kPayloadSize && answer[kEchoByte] != 0);
    if (got != kPayloadSize) {
      fprintf(stderr, "hid_read failed\n");
      return 2;
    }
  }
  printf("%02x,%02x\n", answer[kPort0Byte], answer[kPort1Byte]);
  hid_close(device);
  hid_exit();
  return 0;
}
