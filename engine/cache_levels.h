// How deep the caches of one draw nest, and how many pixels they take. A turned shape is
// drawn into a cache of its whole extent and resampled into its parent's, so a tree of
// turned, page-sized groups ten wide and five deep draws eleven thousand pages for one
// picture of it. A draw makes its caches level by level while their pixels stay within
// a budget (several times its own extent at its resolution, and at least a floor); a
// shape of a deeper level that caches only because it is turned is drawn without a
// cache of its own, its turn composed into the maps of its children, which are painted
// or resampled straight into the deepest cache that is made. The caches of a card, a
// few levels of a few shapes, stay within the budget and are drawn as ever.
#pragma once

#include <cstdint>
#include <limits>

namespace orv {

class TdtpShape;
struct TDeviceContext;

class TCacheLevels {
public:
  // The draws of this thread share one: the outermost opens it (TKeptScope).
  static TCacheLevels& OfThisThread();

  // The levels of root's draw that fit the budget; End closes the draw.
  void Begin(const TdtpShape& root, const TDeviceContext& device);
  void End();

  // The levels of caches drawn through; every level when they all fit.
  static constexpr int kEvery = std::numeric_limits<int>::max();
  int Deepest() const { return FDeepest; }
  // The levels of caches being drawn into now (0: straight into the draw's target).
  int Depth() const { return FDepth; }
  // A cache of this many pixels is drawn, with the levels inside it one deeper.
  void Enter(int64_t pixels);
  void Leave() { --FDepth; }
  // The pixels of the caches that every draw of every thread has made so far.
  static int64_t PixelsMade();

  // The pixels of the cache of shape at dpm, margins included (0 without a usable dpm).
  static double CachePixels(const TdtpShape& shape, double dpm);

private:
  int FDeepest = kEvery, FDepth = 0;
};

}  // namespace orv
