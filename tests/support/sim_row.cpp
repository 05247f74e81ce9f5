/*
 * Runs each table row through RunSim and compares with EXPECT, not ASSERT, so one mismatch hides
 * neither the row's other checks nor later rows.
 */
#include "sim_row.h"

#include <gtest/gtest.h>

#include "sim_process.h"

namespace support {

void ExpectRuns(const std::vector<SimRow>& rows) {
  for (const SimRow& row : rows) {
    SCOPED_TRACE(row.name);
    const rig::process::ChildResult outcome = RunSim(row.scenario, row.arguments, row.locale);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.err, "") << "nothing may go to the error stream";
  }
}

}  // namespace support
