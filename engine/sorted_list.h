// Owning object lists kept in compare order and searched by bisection; the glyph
// lists build on them. An owning list deletes the objects it removes or clears.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

// A list of object pointers that, when it owns its objects, deletes them on Delete,
// Clear and destruction.
template <class T>
class TCustomObjectList {
public:
  explicit TCustomObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  virtual ~TCustomObjectList() { Clear(); }
  TCustomObjectList(const TCustomObjectList&) = delete;
  TCustomObjectList& operator=(const TCustomObjectList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int index) const { return FItems.at(CheckIndex(index)); }
  T* operator[](int index) const { return Items(index); }
  void SetItems(int index, T* item) {
    T*& slot = FItems.at(CheckIndex(index));
    if (slot != item && FOwnsObjects) delete slot;
    slot = item;
  }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

  // Appends; returns the index. An owning list takes the object also when this fails.
  virtual int Add(T* item) { return Insert(Count(), item); }
  int Insert(int index, T* item) {
    if (index < 0 || index > Count()) {
      if (FOwnsObjects) delete item;
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    try {
      FItems.insert(FItems.begin() + index, item);
    } catch (...) {
      if (FOwnsObjects) delete item;
      throw;
    }
    return index;
  }
  void Delete(int index) {
    T* item = FItems.at(CheckIndex(index));
    FItems.erase(FItems.begin() + index);
    if (FOwnsObjects) delete item;
  }
  // Takes the object out without deleting it; the caller owns it then. nullptr when absent.
  T* Extract(T* item) {
    const int index = IndexOf(item);
    if (index < 0) return nullptr;
    FItems.erase(FItems.begin() + index);
    return item;
  }
  int Remove(T* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
  }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == item) return static_cast<int>(i);
    return -1;
  }
  void Exchange(int a, int b) { std::swap(FItems.at(CheckIndex(a)), FItems.at(CheckIndex(b))); }
  void Clear() {
    std::vector<T*> items;
    items.swap(FItems);
    if (FOwnsObjects)
      for (T* item : items) delete item;
  }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

protected:
  size_t CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return static_cast<size_t>(index);
  }

  std::vector<T*> FItems;
  bool FOwnsObjects;
};

// A list in compare order while Sorted is on: Add inserts at the searched place, Find
// bisects. DoCompare returns -1, 0 or 1 (any negative or positive value is taken by its
// sign); the base orders the object addresses.
template <class T>
class TCustomSortedList : public TCustomObjectList<T> {
public:
  using TCustomObjectList<T>::Count;
  using TCustomObjectList<T>::Items;

  explicit TCustomSortedList(bool ownsObjects = true) : TCustomObjectList<T>(ownsObjects) {}

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value) { FSorted = value; }

  virtual int DoCompare(const T* item1, const T* item2) const {
    const intptr_t a = reinterpret_cast<intptr_t>(item1), b = reinterpret_cast<intptr_t>(item2);
    return a < b ? -1 : a > b ? 1 : 0;
  }

  // Sorted: inserted before the equal item the search stopped at, if any; else appended.
  int Add(T* item) override {
    if (!FSorted) return TCustomObjectList<T>::Add(item);
    int index;
    Find(item, index);
    return this->Insert(index, item);
  }

  // An equal item is replaced (deleted when owned), or with raiseOnDuplicate the list
  // stays as it is and EListError is raised; the caller keeps the new item then.
  virtual int AddUnique(T* item, bool raiseOnDuplicate) {
    int index;
    if (Find(item, index)) {
      if (raiseOnDuplicate) throw EListError("Adding non-unique object to list is not allowed");
      this->Delete(index);
    }
    return this->Insert(index, item);
  }

  // Not sorted: the position of this very object, or Count. Sorted: bisection; index is
  // the equal item found or the insertion place.
  virtual bool Find(const T* item, int& index) const {
    if (!FSorted) {
      index = this->IndexOf(item);
      if (index >= 0) return true;
      index = Count();
      return false;
    }
    int lo = 0, hi = Count();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      index = mid;
      const int r = DoCompare(this->FItems[size_t(mid)], item);
      if (r < 0) lo = mid + 1;
      else if (r == 0) return true;
      else hi = mid;
    }
    index = lo;
    return false;
  }

  // The run of items equal to item: its first index and length (0 and the insertion
  // place when there is none). Raises EListError "List must be sorted" when not sorted.
  virtual void FindMultiple(const T* item, int& index, int& count) const {
    if (!FSorted) throw EListError("List must be sorted");
    count = 0;
    if (!Find(item, index)) return;
    int last = index;
    while (index > 0 && DoCompare(this->FItems[size_t(index - 1)], item) == 0) --index;
    while (last + 1 < Count() && DoCompare(this->FItems[size_t(last + 1)], item) == 0) ++last;
    count = last - index + 1;
  }

  virtual void Sort() {
    if (Count() > 1) QuickSort(0, Count() - 1);
    FSorted = true;
  }

private:
  void QuickSort(int l, int r) {
    auto& items = this->FItems;
    // Recurse into the smaller side only, so that a bad split cannot exhaust the stack.
    while (l < r) {
      int i = l, j = r, p = (l + r) / 2;
      do {
        while (DoCompare(items[size_t(i)], items[size_t(p)]) < 0) ++i;
        while (DoCompare(items[size_t(j)], items[size_t(p)]) > 0) --j;
        if (i <= j) {
          std::swap(items[size_t(i)], items[size_t(j)]);
          if (p == i) p = j;
          else if (p == j) p = i;
          ++i;
          --j;
        }
      } while (i <= j);
      if (j - l < r - i) {
        if (l < j) QuickSort(l, j);
        l = i;
      } else {
        if (i < r) QuickSort(i, r);
        r = j;
      }
    }
  }

  bool FSorted = true;
};

// The sorted list with its compare sources: OnCompare when set, else CompareFunc when
// set, else the address order of the base; both are handed CompareInfo.
template <class T>
class TSortedList : public TCustomSortedList<T> {
public:
  using TCompareFunc = int (*)(const T* item1, const T* item2, void* info);

  explicit TSortedList(bool ownsObjects = true) : TCustomSortedList<T>(ownsObjects) {}

  void* CompareInfo = nullptr;
  std::function<int(const T* item1, const T* item2, void* info)> OnCompare;
  TCompareFunc CompareFunc = nullptr;

  int DoCompare(const T* item1, const T* item2) const override {
    if (OnCompare) return OnCompare(item1, item2, CompareInfo);
    if (CompareFunc) return CompareFunc(item1, item2, CompareInfo);
    return TCustomSortedList<T>::DoCompare(item1, item2);
  }
};

}  // namespace orv
