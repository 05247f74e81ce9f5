/*
 * Checks that a HandleTable does not mix up the handles it gives out, even when slots are used
 * again. Add takes ownership of an object and returns a handle, Find needs the handle and its
 * kind, and Remove frees the slot, after which the next Add gives it out under a new value. The
 * first test tries single wrong handles, the second many rounds of reuse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "handle_table.h"

namespace standin {
namespace {

struct Thing : Object {};

// HANDLE is a pointer type, so the shift goes through an integer to count in single units.
HANDLE Shifted(HANDLE handle, std::intptr_t by) {
  return reinterpret_cast<HANDLE>(reinterpret_cast<std::intptr_t>(handle) + by);
}

// A handle leads to its own object only: not once closed, not as another
// kind, and not the one that took its slot after it.
TEST(HandleTable, FindsOnlyTheObjectAnOpenHandleGaveOut) {
  HandleTable table;
  auto first = std::make_unique<Thing>();
  // Kept before the move, as first is empty once Add has taken the object.
  Object* const firstObject = first.get();
  const HANDLE closed = table.Add(Kind::kDevice, std::move(first));
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(table.Find(closed, Kind::kDevice), firstObject);
  ASSERT_TRUE(table.Remove(closed, Kind::kDevice));

  auto second = std::make_unique<Thing>();
  Object* const secondObject = second.get();
  const HANDLE reused = table.Add(Kind::kDevice, std::move(second));
  ASSERT_NE(reused, closed) << "the slot's next handle is a new one";
  EXPECT_EQ(table.Find(reused, Kind::kDevice), secondObject);

  struct Case {
    const char* name;
    HANDLE handle;
    Kind kind;
  };
  // clang-format off
  const Case refused[] = {
      {"closed, its slot taken since", closed, Kind::kDevice},
      {"open, asked as another kind", reused, Kind::kEvent},
      {"open, asked as a free slot", reused, Kind::kFree},
      {"null", nullptr, Kind::kDevice},
      {"off by one", Shifted(reused, 1), Kind::kDevice},
      {"the next slot, never given out", Shifted(reused, 4), Kind::kDevice},
      {"beyond every slot", reinterpret_cast<HANDLE>(std::uintptr_t{0xFFFC}), Kind::kDevice},
      {"all ones", reinterpret_cast<HANDLE>(~std::uintptr_t{0}), Kind::kDevice},
  };
  // clang-format on
  for (const Case& c : refused) EXPECT_EQ(table.Find(c.handle, c.kind), nullptr) << c.name;
  EXPECT_FALSE(table.Remove(closed, Kind::kDevice)) << "closed twice";
  EXPECT_EQ(table.Count(Kind::kDevice), 1u);
}

// Generations wrap around without ever giving out a handle that is open.
TEST(HandleTable, ASlotReusedManyTimesKeepsGivingNewHandles) {
  HandleTable table;
  const HANDLE kept = table.Add(Kind::kEvent, std::make_unique<Thing>());
  HANDLE previous = nullptr;
  // 70000 rounds are more than the 65536 values of a 16-bit counter. Each round compares with the
  // handle just closed and with kept, which stays open throughout.
  for (int i = 0; i < 70000; ++i) {
    const HANDLE handle = table.Add(Kind::kDevice, std::make_unique<Thing>());
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle, previous) << "round " << i;
    ASSERT_NE(handle, kept) << "round " << i;
    ASSERT_TRUE(table.Remove(handle, Kind::kDevice));
    ASSERT_EQ(table.Find(handle, Kind::kDevice), nullptr) << "round " << i;
    previous = handle;
  }
  EXPECT_NE(table.Find(kept, Kind::kEvent), nullptr);
}

}  // namespace
}  // namespace standin
