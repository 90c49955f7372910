/*
 * Exercises TSortedList and TCustomObjectList with small items that carry a value, a tag and an
 * optional pointer to a death counter. The tests copy the values out in list order to check
 * sorting, and read the counter to see when a list deletes what it holds. Lists made with false
 * are given pointers into a local vector, which frees those items itself.
 */
#include "engine/sorted_list.h"

#include <vector>

#include <gtest/gtest.h>

namespace orv {

namespace {

// Counts its destructions, so that a test sees what an owning list frees.
struct TItem {
  TItem(int v, int* deaths = nullptr, int tag = 0) : Value(v), Tag(tag), Deaths(deaths) {}
  ~TItem() {
    if (Deaths) ++*Deaths;
  }
  int Value;
  int Tag;
  int* Deaths;
};

// Compares rather than subtracts, so that values far apart cannot overflow. Items of the same
// value give 0 whatever their tags.
int CompareValues(const TItem* a, const TItem* b, void*) { return a->Value < b->Value ? -1 : a->Value > b->Value ? 1 : 0; }

std::vector<int> Values(const TSortedList<TItem>& list) {
  std::vector<int> v;
  for (TItem* item : list) v.push_back(item->Value);
  return v;
}

}  // namespace

TEST(SortedList, AddKeepsCompareOrderAndFindBisects) {
  TSortedList<TItem> list;
  list.CompareFunc = CompareValues;
  int index = -1;
  TItem probe(2);
  EXPECT_FALSE(list.Find(&probe, index));
  EXPECT_EQ(index, 0);
  for (int v : {3, 1, 2, 7, 5}) list.Add(new TItem(v));
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 5, 7}));
  EXPECT_TRUE(list.Find(&probe, index));
  EXPECT_EQ(index, 1);
  // With 1, 2, 3, 5, 7 in the list, 6 belongs before the 7, which stands at index 4.
  TItem missing(6);
  EXPECT_FALSE(list.Find(&missing, index));
  EXPECT_EQ(index, 4);  // the insertion place
}

TEST(SortedList, FindMultipleMeasuresTheRunOfEquals) {
  TSortedList<TItem> list;
  list.CompareFunc = CompareValues;
  for (int v : {4, 2, 4, 9, 4, 1}) list.Add(new TItem(v));
  // The sorted values are 1, 2, 4, 4, 4, 9: the fours start at index 2, and a 3 would go in at
  // that same index with a run of 0.
  TItem four(4), three(3);
  int index = -1, count = -1;
  list.FindMultiple(&four, index, count);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(count, 3);
  list.FindMultiple(&three, index, count);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(count, 0);
  list.SetSorted(false);
  EXPECT_THROW(list.FindMultiple(&four, index, count), EListError);
}

TEST(SortedList, AddUniqueReplacesOrRaises) {
  int deaths = 0;
  {
    TSortedList<TItem> list;
    list.CompareFunc = CompareValues;
    list.Add(new TItem(1, &deaths));
    list.Add(new TItem(5, &deaths, 1));
    list.Add(new TItem(9, &deaths));
    EXPECT_EQ(list.AddUnique(new TItem(5, &deaths, 2), false), 1);
    EXPECT_EQ(list.Count(), 3);  // replaced in place
    EXPECT_EQ(list[1]->Tag, 2);
    EXPECT_EQ(deaths, 1);  // the owned duplicate was freed

    // Lives on the stack, so the call that raises must not leave it in the list, which would
    // delete it at the end of the block.
    TItem duplicate(9);
    try {
      list.AddUnique(&duplicate, true);
      FAIL() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "Adding non-unique object to list is not allowed");
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(list.AddUnique(new TItem(7, &deaths), true), 2);
  }
  // Five counted items were made (1, 5, 9, the second 5 and 7): one died when it was replaced,
  // four with the list.
  EXPECT_EQ(deaths, 5);  // the owning list frees the rest
}

TEST(SortedList, CompareSourcesInOrderOfPreference) {
  TSortedList<TItem> list(false);
  // Declared after the list and so destroyed before it: the list must not touch its items when it
  // goes.
  std::vector<TItem> items{{1}, {2}, {3}};
  int info = 0;
  list.CompareInfo = &info;
  list.CompareFunc = CompareValues;
  list.OnCompare = [](const TItem* a, const TItem* b, void* i) {
    ++*static_cast<int*>(i);
    return -CompareValues(a, b, nullptr);  // the event wins over the function: descending
  };
  for (auto& item : items) list.Add(&item);
  EXPECT_EQ(Values(list), (std::vector<int>{3, 2, 1}));
  EXPECT_GT(info, 0);
  list.OnCompare = nullptr;
  list.Sort();
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(list.Sorted());
}

TEST(SortedList, UnsortedFindIsByIdentityAndSortRestoresOrder) {
  TSortedList<TItem> list;
  list.CompareFunc = CompareValues;
  list.SetSorted(false);
  std::vector<int> input{8, 3, 3, 11, 0, -4, 7, 3, 5, 2, 9, 1};
  for (int v : input) list.Add(new TItem(v));
  EXPECT_EQ(Values(list), input);  // appended as they come
  TItem equalButOther(3);
  int index = -1;
  EXPECT_FALSE(list.Find(&equalButOther, index));
  EXPECT_EQ(index, list.Count());
  EXPECT_TRUE(list.Find(list[3], index));
  EXPECT_EQ(index, 3);
  list.Sort();
  EXPECT_EQ(Values(list), (std::vector<int>{-4, 0, 1, 2, 3, 3, 3, 5, 7, 8, 9, 11}));
}

TEST(SortedList, DefaultCompareOrdersAddresses) {
  TSortedList<TItem> list(false);
  std::vector<TItem> items{{0}, {0}, {0}, {0}};
  // All values are equal, so only the addresses can order these, and within a vector they rise
  // with the index.
  for (int i : {2, 0, 3, 1}) list.Add(&items[size_t(i)]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], &items[size_t(i)]);
}

TEST(ObjectList, OwnershipOnDeleteExtractAndClear) {
  int deaths = 0;
  TCustomObjectList<TItem> list;
  TItem* kept = new TItem(1, &deaths);
  list.Add(kept);
  list.Add(new TItem(2, &deaths));
  list.Add(new TItem(3, &deaths));
  EXPECT_EQ(list.Extract(kept), kept);
  EXPECT_EQ(deaths, 0);
  // Extract has closed the gap, so index 0 is now the item with value 2.
  list.Delete(0);
  EXPECT_EQ(deaths, 1);
  EXPECT_THROW(list.Delete(5), EListError);
  list.Clear();
  EXPECT_EQ(deaths, 2);
  delete kept;
}

}  // namespace orv
