// The one table of checked handles: the handle values each owner has always given, a stale or
// foreign handle refused, which freed slot is taken again, generations that wrap as each owner's
// do, a full table, and the shared form that keeps a looked-up object alive.
#include "handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using pmhost::HandleKind;
using pmhost::HandleRules;
using pmhost::HandleTable;

constexpr HandleRules kWindowRules{};  // windows, queues, help instances
// Starts at slot 0 with generation 1, which makes the first presentation space 0x40010000.
constexpr HandleRules kGraphicsRules{0, 1, false, false};
constexpr HandleRules kDosRules = pmhost::kDosHandleRules;

// A handle is the kind in the top 4 bits, then 12 bits of generation and 16 bits of slot index.
// 0x70020001 is thus kind 7, generation 2, slot 1: the first file slot on its second use.
TEST(HandleTable, EachOwnerKeepsTheHandleValuesItGave) {
  const struct {
    const char* owner;
    HandleKind kind;
    HandleRules rules;
    std::uint32_t first, second, firstAgain;
  } cases[] = {
      {"windows", HandleKind::kWindow, kWindowRules, 0x10000000, 0x10000001, 0x10010000},
      {"spaces", HandleKind::kPresentationSpace, kGraphicsRules, 0x40010000, 0x40010001,
       0x40020000},
      {"files", HandleKind::kFile, kDosRules, 0x70010001, 0x70010002, 0x70020001},
  };
  for (const auto& c : cases) {
    HandleTable<std::string> table(c.kind, c.rules);
    EXPECT_EQ(table.Add("one"), c.first) << c.owner;
    EXPECT_EQ(table.Add("two"), c.second) << c.owner;
    // Freeing the first slot while the second stays in use makes the next Add take the first
    // again, one generation on; the second entry must be unaffected.
    EXPECT_TRUE(table.Remove(c.first)) << c.owner;
    EXPECT_EQ(table.Add("three"), c.firstAgain) << c.owner;
    EXPECT_EQ(table.Get(c.firstAgain), "three") << c.owner;
    EXPECT_EQ(table.Get(c.second), "two") << c.owner;
  }
}

TEST(HandleTable, AStaleForeignOrMadeUpHandleFindsNothing) {
  for (HandleRules rules : {kWindowRules, kDosRules}) {
    HandleTable<std::string> table(HandleKind::kFile, rules);
    const std::uint32_t gone = table.Add("gone");
    const std::uint32_t live = table.Add("live");
    std::string removed;
    ASSERT_TRUE(table.Remove(gone, &removed));
    EXPECT_EQ(removed, "gone");
    const std::uint32_t tenant = table.Add("tenant");  // the stale handle's slot, taken again
    // Without the same slot the stale handle would be refused merely because its slot is empty,
    // and the comparison of generations would go untested.
    ASSERT_EQ(pmhost::HandleIndex(tenant), pmhost::HandleIndex(gone));

    // Matches the live handle in generation and slot, so the kind alone must make it fail.
    const std::uint32_t otherKind = pmhost::PackHandle(
        HandleKind::kModule, pmhost::HandleGeneration(live), pmhost::HandleIndex(live));
    // In turn: an old generation, another kind, a slot not yet used, zero, and slot 0 with the
    // live generation. Under the window rules that last one equals the stale handle; under the DOS
    // rules slots begin at 1, so slot 0 holds nothing.
    for (std::uint32_t handle : {gone, otherKind, live + 100, 0u, live & 0xFFFF0000u}) {
      EXPECT_EQ(table.Find(handle), nullptr) << std::hex << handle;
      // A miss gives a default-constructed value, here an empty string, not an error.
      EXPECT_EQ(table.Get(handle), "") << std::hex << handle;
    }
    // Removing by the stale handle must fail, or it would throw out the tenant of the reused slot.
    EXPECT_FALSE(table.Remove(gone));
    EXPECT_EQ(table.Get(tenant), "tenant");
    EXPECT_EQ(table.Get(live), "live");
  }
}

TEST(HandleTable, AFreedSlotIsTakenAgainLastFreedFirstOrLowestFirst) {
  for (const HandleRules& rules : {kWindowRules, kDosRules}) {
    HandleTable<int> table(HandleKind::kFile, rules);
    std::vector<std::uint32_t> handles;
    for (int i = 0; i < 5; ++i) handles.push_back(table.Add(i));
    // The five entries sit in slots base to base + 4. Freeing 1, 3 and 0 in that order gives 0, 3,
    // 1 when the last freed goes first, and 0, 1, 3 when the lowest does. The fourth Add finds no
    // freed slot and takes the new one, 5.
    table.Remove(handles[1]);
    table.Remove(handles[3]);
    table.Remove(handles[0]);
    std::vector<std::uint32_t> order;
    for (int i = 0; i < 4; ++i) order.push_back(pmhost::HandleIndex(table.Add(10 + i)));
    const std::uint32_t base = rules.firstIndex;
    if (rules.lowestFreeFirst) {
      EXPECT_EQ(order, (std::vector<std::uint32_t>{base, base + 1, base + 3, base + 5}));
    } else {
      EXPECT_EQ(order, (std::vector<std::uint32_t>{base, base + 3, base + 1, base + 5}));
    }
  }
}

TEST(HandleTable, GenerationsWrapAsEachOwnersDo) {
  for (const HandleRules& rules : {kWindowRules, kGraphicsRules, kDosRules}) {
    HandleTable<int> table(HandleKind::kBitmap, rules);
    std::set<std::uint32_t> generations;
    std::uint32_t handle = table.Add(0);
    const std::uint32_t first = handle;
    // With one entry in the table, every Remove and Add reuses its slot, so just the generation
    // moves. 0x1000 rounds are one full turn of its 12 bits.
    for (int i = 0; i < 0x1000; ++i) {
      generations.insert(pmhost::HandleGeneration(handle));
      ASSERT_TRUE(table.Remove(handle));
      handle = table.Add(i);
      ASSERT_NE(table.Find(handle), nullptr);
    }
    if (rules.skipGenerationZero) {
      // Leaving out zero gives 4095 generations. From 1, 4095 steps lead back to 1 and the 4096th
      // to 2.
      EXPECT_EQ(generations.size(), 0xFFFu);
      EXPECT_EQ(generations.count(0), 0u);
      EXPECT_NE(handle, first);  // one step past the full turn
      EXPECT_EQ(pmhost::HandleGeneration(handle), 2u);
    } else {
      EXPECT_EQ(generations.size(), 0x1000u);
      EXPECT_EQ(handle, first);  // a full turn of 4096
    }
  }
}

TEST(HandleTable, AFullTableAnswersZeroUntilASlotIsFreed) {
  for (const HandleRules& rules : {kWindowRules, kDosRules}) {
    HandleTable<int> table(HandleKind::kQueue, rules);
    // The index has 16 bits, so 65536 slots less those below firstIndex: 65535 when numbering
    // starts at 1.
    const std::uint32_t slots = 0x10000 - rules.firstIndex;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < slots; ++i) {
      last = table.Add(1);
      ASSERT_NE(last, 0u) << i;
    }
    EXPECT_EQ(pmhost::HandleIndex(last), 0xFFFFu);
    // Zero means that no handle was given; the full table refuses the entry and does not push out
    // an old one.
    EXPECT_EQ(table.Add(2), 0u);
    ASSERT_TRUE(table.Remove(last));
    EXPECT_NE(table.Add(3), 0u);
  }
}

// The text "b" is stored twice so that FindIf has a choice: it must answer with the lower slot,
// and with the second once the first is removed. The removed "a" must be seen by neither call.
TEST(HandleTable, ForEachAndFindIfSeeOnlyEntriesInUseInSlotOrder) {
  HandleTable<std::string> table(HandleKind::kModule, kDosRules);
  const std::uint32_t a = table.Add("a");
  const std::uint32_t b = table.Add("b");
  const std::uint32_t c = table.Add("b");
  table.Remove(a);
  std::string seen;
  table.ForEach([&](const std::string& entry) { seen += entry; });
  EXPECT_EQ(seen, "bb");
  EXPECT_EQ(table.FindIf([](const std::string& e) { return e == "b"; }), b);
  EXPECT_EQ(table.FindIf([](const std::string& e) { return e == "a"; }), 0u);
  table.Remove(b);
  EXPECT_EQ(table.FindIf([](const std::string& e) { return e == "b"; }), c);
}

TEST(SharedHandleTable, ALookedUpObjectOutlivesItsRemoval) {
  pmhost::SharedHandleTable<std::string> table(HandleKind::kBitmap);
  const std::uint32_t handle = table.Add(std::make_shared<std::string>("pels"));
  // Find hands out a shared owner. Remove takes the entry out of the table and passes its pointer
  // on, so after removed is reset, held is what keeps the string alive.
  std::shared_ptr<std::string> held = table.Find(handle);
  ASSERT_NE(held, nullptr);
  std::shared_ptr<std::string> removed = table.Remove(handle);
  EXPECT_EQ(removed, held);
  EXPECT_EQ(table.Find(handle), nullptr);
  // A second removal gives null, as a failed Find does.
  EXPECT_EQ(table.Remove(handle), nullptr);
  removed.reset();
  EXPECT_EQ(*held, "pels");
}

}  // namespace
