/* The poll command as an output report, framed as portpoll frames it; its
   answer comes as hidraw hands over an unnumbered input report: the payload
   without the report-ID byte. */
#ifndef PORTPOLL_BENCH_POLL_REPORT_H
#define PORTPOLL_BENCH_POLL_REPORT_H

#include <string.h>

#include "unit_wire.h"

enum { kVendorId = 0x1352 /* the unit's vendor, for a poller that looks it up */ };

static inline void SetPollReport(unsigned char report[kReportSize]) {
  memset(report, 0, kReportSize);
  memcpy(report + 1, kPollCommandStart, sizeof kPollCommandStart);
}

#endif
