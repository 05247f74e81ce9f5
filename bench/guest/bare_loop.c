/* The least a poller can do on hidraw: per exchange one write of the poll
   command and one read of its answer, on a node opened once.
   Usage: bare_loop /dev/hidrawN EXCHANGES */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "poll_report.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bare_loop /dev/hidrawN EXCHANGES\n");
    return 64;
  }
  const long exchanges = strtol(argv[2], NULL, 10);
  const int node = open(argv[1], O_RDWR | O_CLOEXEC);
  if (node < 0) {
    perror(argv[1]);
    return 1;
  }
  unsigned char command[kCommandLength];
  unsigned char answer[kAnswerLength] = {0};
  SetPollReport(command);
  for (long i = 0; i < exchanges; ++i) {
    if (write(node, command, sizeof command) != (ssize_t)sizeof command) {
      perror("write");
      return 2;
    }
    ssize_t got;
    do {
      got = read(node, answer, sizeof answer);
    } while (got == kAnswerLength && answer[kAnswerEcho] != 0);
    if (got != kAnswerLength) {
      perror("read");
      return 2;
    }
  }
  printf("%02x,%02x\n", answer[1], answer[2]);
  close(node);
  return 0;
}
