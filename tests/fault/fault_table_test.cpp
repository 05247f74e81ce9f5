// One row per failure point between the system's HID interfaces and the
// run's output: each scenario of portpoll-sim against its exact output and
// exit code. Rows that tests/blackbox/run_test.cpp already holds are named
// there and not repeated here.
#include <gtest/gtest.h>

#include "run_texts.h"
#include "sim_row.h"

namespace fault {
namespace {

using support::Count;
using support::Failed;
using support::kNotFound;

// Covered in run_test.cpp: "no device information set"; "no unit", where the
// enumeration fails at its first index (the simulated enumeration fails only
// after its last interface); "a selected unit that cannot be opened" (the
// run's open); "exchange fails on slot 2 in cycle 5" (read failing); "unit
// unplugged mid-run".
TEST(FaultTable, EachFailurePointEndsInItsOutputAndExitCode) {
  // clang-format off
  support::ExpectRuns({
      // Discovery passes over an interface it cannot identify: the units
      // after it move up a slot, and it is not counted.
      {"detail size 0", "unit detail=size:0; unit ports=22,00", {"/c1"},
       Count(1) + "0,0,22,00\n", 0},
      {"detail size 0, its slot asked for", "unit; unit detail=size:0", {"/s1"}, kNotFound, 1},
      {"detail size below the size field", "unit detail=size:3; unit ports=22,00", {"/c1"},
       Count(1) + "0,0,22,00\n", 0},
      {"detail size too small for the path", "unit detail=size:64; unit ports=22,00", {"/c1"},
       Count(1) + "0,0,22,00\n", 0},
      {"detail size larger than needed", "unit detail=size:100000 ports=11,00", {"/c1"},
       Count(1) + "0,0,11,00\n", 0},
      {"detail query fails", "unit detail=fail; unit ports=22,00; unit detail=fail", {"/c1"},
       Count(1) + "0,0,22,00\n", 0},
      {"open fails at discovery", "unit open=discovery; unit ports=22,00", {"/c1"},
       Count(1) + "0,0,22,00\n", 0},
      {"attributes fail", "unit attributes=fail; unit ports=22,00", {"/c1"},
       Count(1) + "0,0,22,00\n", 0},
      {"attributes fail on every interface", "unit attributes=fail; unit attributes=fail",
       {"/c1"}, kNotFound, 1},

      // The run opens every selected unit before it polls any.
      {"preparsed data fails", "unit; unit preparsed=fail", {"/s0", "/s1", "/c1"},
       Count(2) + kNotFound, 1},
      {"caps fail", "unit caps=fail", {"/c1"}, Count(1) + kNotFound, 1},
      {"input reports of 64 bytes", "unit in=64", {"/c1"}, Count(1) + kNotFound, 1},
      {"output reports of 64 bytes", "unit out=64", {"/c1"}, Count(1) + kNotFound, 1},
      {"no input reports", "unit in=0", {"/c1"}, Count(1) + kNotFound, 1},
      {"output reports of 1 byte", "unit out=1", {"/c1"}, Count(1) + kNotFound, 1},
      {"reports longer than 65 bytes", "unit in=66 out=300 ports=11,00", {"/c2"},
       Count(1) + "0,0,11,00\n1,0,22,01\n", 0},
      {"unselected units are never opened", "unit; unit preparsed=fail; unit in=64", {"/c1"},
       Count(3) + "0,0,01,00\n", 0},

      // An exchange fails: the lines before it stay, then the error.
      {"write fails", "unit fault=write@1", {"/c3"}, Count(1) + Failed(0), 2},
      {"short write", "unit; unit fault=short-write@2", {"/s0", "/s1", "/c3"},
       Count(2) + "0,0,01,00\n0,1,01,00\n1,0,02,01\n" + Failed(1), 2},
      {"short matching report after stale ones", "unit stale=2 fault=short-report@1", {"/c2"},
       Count(1) + Failed(0), 2},
      {"short matching report, longer reports", "unit in=80 fault=short-report@2", {"/c3"},
       Count(1) + "0,0,01,00\n" + Failed(0), 2},
      {"a fault on an unselected unit", "unit; unit fault=write@1", {"/c2"},
       Count(2) + "0,0,01,00\n1,0,02,01\n", 0},
      {"unplugged before the first exchange", "unit; unit fault=gone@1", {"/s1", "/c2"},
       Count(2) + Failed(1), 2},
  });
  // clang-format on
}

}  // namespace
}  // namespace fault
