/* The poll command as an output report, and its answer as hidraw hands over
   an unnumbered input report: the payload without the report-ID byte. */
#ifndef PORTPOLL_BENCH_POLL_REPORT_H
#define PORTPOLL_BENCH_POLL_REPORT_H

#include <string.h>

enum {
  kVendorId = 0x1352, /* the unit's vendor, for a poller that looks it up */
  kCommandLength = 65, /* report ID 0, then the 64-byte payload */
  kAnswerLength = 64,
  kAnswerEcho = 63, /* the echo byte, 0 in the command */
  kReadLimitMs = 1000 /* a bounded read's limit, as portpoll's read time-out */
};

static inline void SetPollReport(unsigned char report[kCommandLength]) {
  static const unsigned char kPoll[] = {0x00, 0x20, 0x01, 0xFF, 0x02, 0xFF};
  memset(report, 0, kCommandLength);
  memcpy(report, kPoll, sizeof kPoll);
}

#endif
