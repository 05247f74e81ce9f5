// Chooses a fresh simulated host for each test and checks, at the end,
// that the code under test left no handle or preparsed data open.
#pragma once

#include <gtest/gtest.h>

#include "sim_host.h"

namespace portpoll {

class SimHostTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  sim::SimHost host;
};

}  // namespace portpoll
