/* The least a poller can do on hidraw: per exchange one write of the poll
   command and one read of its answer, on a node opened once. With "lines",
   each answer is also written as a line formatted as wide text and converted
   through the locale character by character onto a buffered standard
   output, as portpoll wrote its reading lines before it formatted them
   straight into bytes: what that conversion costs. With "wait", each read
   waits for its answer in a poll bounded by a second, as portpoll's read
   time-out does: what bounding the wait costs. With "alertable", bounded so
   in portpoll's kind of wait: a raw ppoll whose time left lies in memory,
   where an interrupt could zero it, the kernel told not to write it back:
   what that wait costs beside a poll. With "work", bounded as with "wait"
   and spending about 900 more instructions in user space after each
   exchange, about portpoll's own part: whether the order the scheduler
   gives the poller and the unit's thread follows that much work alone.
   Usage: bare_loop /dev/hidrawN EXCHANGES [lines|wait|alertable|work] */
/* For syscall(). */
#define _DEFAULT_SOURCE 1
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include "poll_report.h"

enum { kMaxLine = 64, kWorkRounds = 150 };

static void WriteLine(long exchange, const unsigned char* answer) {
  wchar_t text[kMaxLine];
  const int length = swprintf(text, kMaxLine, L"%li,%i,%02x,%02x\n", exchange, 0,
                              answer[kPort0Byte], answer[kPort1Byte]);
  char bytes[kMaxLine * MB_LEN_MAX];
  size_t used = 0;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (int i = 0; i < length; ++i) {
    const size_t size = wcrtomb(bytes + used, text[i], &state);
    if (size == (size_t)-1) break;
    used += size;
  }
  fwrite(bytes, 1, used, stdout);
}

/* The answer's wait, bounded by a second: a poll, or portpoll's kind. */
static int AwaitAnswer(struct pollfd* answered, int alertable) {
  if (!alertable) return poll(answered, 1, kReadTimeoutMs);
  struct timespec left = {kReadTimeoutMs / 1000, (kReadTimeoutMs % 1000) * 1000000L};
  return (int)syscall(SYS_ppoll, answered, 1, &left, NULL, 0);
}

int main(int argc, char** argv) {
  const char* mode = argc == 4 ? argv[3] : "";
  const int lines = strcmp(mode, "lines") == 0;
  const int work = strcmp(mode, "work") == 0;
  const int alertable = strcmp(mode, "alertable") == 0;
  const int bounded = strcmp(mode, "wait") == 0 || alertable || work;
  if (argc < 3 || argc > 4 || (argc == 4 && !lines && !bounded)) {
    fprintf(stderr, "usage: bare_loop /dev/hidrawN EXCHANGES [lines|wait|alertable|work]\n");
    return 64;
  }
  const long exchanges = strtol(argv[2], NULL, 10);
  if (alertable) {
    const int current = personality(0xffffffff);
    if (current != -1) personality((unsigned long)current | STICKY_TIMEOUTS);
  }
  setlocale(LC_ALL, "");
  const int node = open(argv[1], O_RDWR | O_CLOEXEC);
  if (node < 0) {
    perror(argv[1]);
    return 1;
  }
  unsigned char command[kReportSize];
  unsigned char answer[kPayloadSize] = {0};
  SetPollReport(command);
  for (long i = 0; i < exchanges; ++i) {
    if (write(node, command, sizeof command) != (ssize_t)sizeof command) {
      perror("write");
      return 2;
    }
    ssize_t got;
    do {
      struct pollfd answered = {node, POLLIN, 0};
      if (bounded && AwaitAnswer(&answered, alertable) != 1) {
        fprintf(stderr, "no answer within %d ms\n", kReadTimeoutMs);
        return 2;
      }
      got = read(node, answer, sizeof answer);
    } while (got == kPayloadSize && answer[kEchoByte] != 0);
    if (got != kPayloadSize) {
      perror("read");
      return 2;
    }
    if (lines) WriteLine(i, answer);
    for (volatile int round = 0; work && round < kWorkRounds; ++round) {
    }
  }
  if (!lines) printf("%02x,%02x\n", answer[kPort0Byte], answer[kPort1Byte]);
  close(node);
  return 0;
}
