/*
 * Installs the fixture's host before each test, and removes it after counting open handles.
 */
#include "sim_fixture.h"

#include "host.h"

namespace portpoll {

void SimHostTest::SetUp() { standin::UseHost(&host); }

void SimHostTest::TearDown() {
  EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a handle was left open";
  standin::UseHost(nullptr);
}

}  // namespace portpoll
