/*
 * Drives a registry template through a small entry type, with lookups by name, by position and by
 * predicate. A table of cases registers entries one after another and compares the results, the
 * order of the list and the lookups. The other two tests hold what callers lean on over time: a
 * pointer from a lookup outlives a later replacement, and two threads meeting at first use get one
 * set of built-ins.
 */
#include "platform/rtl/class_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/rtl/strings.h"

namespace orv {
namespace {

struct TEntry {
  std::string Name;
  int Value = 0;
};

std::string_view NameOf(const TEntry& e) { return e.Name; }
bool SameTextOf(std::string_view a, std::string_view b) { return SameText(std::string(a), std::string(b)); }

// With ignoreCase false SameName stays null, and the registry then compares names exactly: "page"
// joins the list beside the built-in "Page" instead of counting as its repeat.
TClassRegistry<TEntry>::TRules Rules(TRepeatedClass repeated, bool ignoreCase) {
  return {.Name = &NameOf,
          .SameName = ignoreCase ? &SameTextOf : nullptr,
          .Repeated = repeated,
          .BuiltIns = [] { return std::vector<TEntry>{{"Shape", 1}, {"Page", 2}}; }};
}

std::vector<std::pair<std::string, int>> Listed(const TClassRegistry<TEntry>& r) {
  std::vector<std::pair<std::string, int>> out;
  for (const TEntry* e : r.Entries()) out.emplace_back(e->Name, e->Value);
  return out;
}

TEST(ClassRegistry, RegistrationsAndLookups) {
  struct Case {
    const char* what;
    TRepeatedClass repeated;
    bool ignoreCase;
    std::vector<TEntry> registered;
    // One result for each registration, in order: true when the list changed, so a replacement
    // counts as a change and a kept first entry does not.
    std::vector<bool> changed;
    std::vector<std::pair<std::string, int>> listed;
    std::vector<std::pair<std::string, int>> found;  // name -> value, 0 for none
  } cases[] = {
      {"first registration after the built-ins", rcKeepFirst, false, {{"Photo", 3}}, {true},
       {{"Shape", 1}, {"Page", 2}, {"Photo", 3}}, {{"Photo", 3}, {"Shape", 1}}},
      {"a repeat changes nothing", rcKeepFirst, false, {{"Photo", 3}, {"Photo", 9}, {"Page", 8}}, {true, false, false},
       {{"Shape", 1}, {"Page", 2}, {"Photo", 3}}, {{"Photo", 3}, {"Page", 2}}},
      {"a repeat replaces in place", rcReplaceInPlace, false, {{"Photo", 3}, {"Text", 4}, {"Page", 8}, {"Photo", 9}},
       {true, true, true, true}, {{"Shape", 1}, {"Page", 8}, {"Photo", 9}, {"Text", 4}}, {{"Photo", 9}, {"Page", 8}}},
      {"exact names", rcKeepFirst, false, {{"page", 5}}, {true},
       {{"Shape", 1}, {"Page", 2}, {"page", 5}}, {{"page", 5}, {"PAGE", 0}}},
      {"names ignoring case", rcKeepFirst, true, {{"page", 5}}, {false},
       {{"Shape", 1}, {"Page", 2}}, {{"page", 2}, {"PAGE", 2}}},
      {"unknown name", rcKeepFirst, false, {}, {}, {{"Shape", 1}, {"Page", 2}}, {{"Frame", 0}, {"", 0}}},
  };
  for (const auto& c : cases) {
    TClassRegistry<TEntry> r(Rules(c.repeated, c.ignoreCase));
    std::vector<bool> changed;
    for (const auto& e : c.registered) changed.push_back(r.Register(e));
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(Listed(r), c.listed) << c.what;
    EXPECT_EQ(r.Count(), c.listed.size()) << c.what;
    EXPECT_EQ(r.At(c.listed.size()), nullptr) << c.what;
    for (const auto& [name, value] : c.found) {
      const TEntry* e = r.Find(name);
      EXPECT_EQ(e ? e->Value : 0, value) << c.what << ": " << name;
    }
  }
}

TEST(ClassRegistry, AReplacedEntryStaysReadableWhereALookupLeftIt) {
  TClassRegistry<TEntry> r(Rules(rcReplaceInPlace, false));
  const TEntry* before = r.Find("Page");
  // The pointer in before was taken ahead of this growth and of the replacement below. It must
  // still read 2 while new lookups read 7, so a replaced entry has to stay alive at its old
  // address.
  for (int i = 0; i < 100; ++i) r.Register({"Class" + std::to_string(i), i});  // the lists grow
  r.Register({"Page", 7});
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->Name, "Page");
  EXPECT_EQ(before->Value, 2);
  EXPECT_EQ(r.Find("Page")->Value, 7);
  EXPECT_EQ(r.At(1)->Value, 7);
  // Each added class has its index as value, so 42 belongs to Class42 alone; 7 would fit both
  // Class7 and the replaced Page.
  EXPECT_EQ(r.FindIf([](const TEntry& e) { return e.Value == 42; })->Name, "Class42");
}

TEST(ClassRegistry, TwoThreadsAtFirstUseRegisterTheBuiltInsOnce) {
  std::atomic<int> calls{0};
  TClassRegistry<TEntry> r({.Name = &NameOf, .BuiltIns = [&] {
                              ++calls;
                              // The pause holds the first call open for 20 ms, so that the second
                              // thread reaches the registry while the built-ins are still being
                              // made.
                              std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the other one arrives
                              return std::vector<TEntry>{{"Shape", 1}};
                            }});
  std::latch start(2);
  // Each thread writes its own slot, and the slots are read only after both joins, so they need no
  // lock.
  const TEntry* seen[2] = {};
  std::thread lookup([&] {
    start.arrive_and_wait();
    seen[0] = r.Find("Shape");
    // A reader on another thread while the list grows.
    for (int i = 0; i < 200; ++i) EXPECT_NE(r.Find("Shape"), nullptr);
  });
  std::thread registering([&] {
    start.arrive_and_wait();
    for (int i = 0; i < 200; ++i) r.Register({"Class" + std::to_string(i), i});
    seen[1] = r.Find("Shape");
  });
  lookup.join();
  registering.join();
  EXPECT_EQ(calls, 1);
  // One built-in plus the 200 registered classes; a second run of the built-ins would show in
  // calls.
  EXPECT_EQ(r.Count(), 201u);
  EXPECT_EQ(seen[0], r.At(0));
  EXPECT_EQ(seen[1], r.At(0));
}

}  // namespace
}  // namespace orv
