#include "engine/raster/reduce.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/raster/reduce_loops.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/scope.h"

namespace orv {

namespace {

using namespace reduce_detail;

// The vector loops unless fpVectorLoops is off; the 256-bit ones besides where the
// processor has them and fpWideVectors is on. Each gives the plain loops' bytes.
bool UseSse2() {
#if defined(__SSE2__)
  return FastPathOn(fpVectorLoops);
#else
  return false;
#endif
}

TFilterAxis BuildAxis(int32_t sourceSize, int32_t targetSize) {
  TFilterAxis axis;
  axis.Taps.resize(size_t(targetSize));
  const double scale = double(sourceSize) / targetSize;
  const double radius = std::max(1.0, scale);  // a triangle as wide as the reduction
  std::vector<double> w;
  for (int32_t i = 0; i < targetSize; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    int32_t first = std::max<int32_t>(0, int32_t(std::floor(centre - radius)) + 1);
    const int32_t last = std::min<int32_t>(sourceSize - 1, int32_t(std::ceil(centre + radius)) - 1);
    w.clear();
    double sum = 0;
    for (int32_t j = first; j <= last; ++j) {
      const double v = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
      w.push_back(v);
      sum += v;
    }
    if (w.empty() || sum <= 0) {  // cannot happen for radius >= 1, kept for safety
      first = std::clamp<int32_t>(int32_t(std::lround(centre)), 0, sourceSize - 1);
      w.assign(1, 1.0);
      sum = 1;
    }
    TTaps& t = axis.Taps[size_t(i)];
    t.First = first;
    t.Count = int32_t(w.size());
    t.Offset = int32_t(axis.Weights.size());
    axis.MaxTaps = std::max(axis.MaxTaps, t.Count);
    int32_t total = 0, largest = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      const int32_t q = int32_t(std::lround(w[k] / sum * WeightOne));
      axis.Weights.push_back(q);
      total += q;
      if (q > axis.Weights[size_t(t.Offset + largest)]) largest = int32_t(k);
    }
    axis.Weights[size_t(t.Offset + largest)] += WeightOne - total;
  }
  return axis;
}

TWideAxis BuildWideAxis(const TFilterAxis& axis, int32_t sourceSize) {
  TWideAxis wide;
  const int32_t taps = (axis.MaxTaps + 3) / 4 * 4;
  const int32_t outputs = int32_t(axis.Taps.size()) / 4 * 4;
  if (taps > sourceSize || outputs == 0) return wide;
  wide.Taps = taps;
  wide.Outputs = outputs;
  wide.Start.resize(size_t(outputs));
  wide.Weights.assign(size_t(outputs / 2) * size_t(taps / 4) * 16, 0);
  std::vector<int32_t> padded(static_cast<size_t>(taps));
  for (int32_t i = 0; i < outputs; ++i) {
    const TTaps& t = axis.Taps[size_t(i)];
    const int32_t start = std::min(t.First, sourceSize - taps);
    wide.Start[size_t(i)] = start;
    std::fill(padded.begin(), padded.end(), 0);
    for (int32_t k = 0; k < t.Count; ++k) padded[size_t(t.First - start + k)] = axis.Weights[size_t(t.Offset + k)];
    for (int32_t c = 0; c < taps / 4; ++c)
      for (int32_t q = 0; q < 2; ++q) {
        const int32_t pair = (padded[size_t(4 * c + 2 * q)] & 0xFFFF) | (padded[size_t(4 * c + 2 * q + 1)] << 16);
        int32_t* lanes = &wide.Weights[((size_t(i / 2) * size_t(taps / 4) + size_t(c)) * 2 + size_t(q)) * 8];
        std::fill_n(lanes + (i % 2) * 4, 4, pair);
      }
  }
  return wide;
}

bool RowIsOpaque(const TColor32* src, int32_t width) {
  TColor32 all = 0xFF000000;
  for (int32_t x = 0; x < width; ++x) all &= src[x];
  return (all >> 24) == 0xFF;
}

// A source row filtered across, premultiplied: four channels per target column in
// units of value x alpha (0..65025), alpha itself as alpha x 255. Positions from..to.
void FilterRowPlain(const TColor32* src, const TFilterAxis& axis, int32_t from, int32_t to, uint16_t* out) {
  const int32_t* weights = axis.Weights.data();
  for (int32_t i = from; i < to; ++i) {
    const TTaps& t = axis.Taps[size_t(i)];
    uint32_t b = 0, g = 0, r = 0, a = 0;
    const TColor32* p = src + t.First;
    const int32_t* w = weights + t.Offset;
    for (int32_t k = 0; k < t.Count; ++k) {
      const uint32_t c = p[k], alpha = c >> 24, wk = uint32_t(w[k]);
      b += wk * ((c & 0xFF) * alpha);
      g += wk * (((c >> 8) & 0xFF) * alpha);
      r += wk * (((c >> 16) & 0xFF) * alpha);
      a += wk * (alpha * 255);
    }
    uint16_t* o = out + size_t(i) * 4;
    o[0] = uint16_t((b + WeightHalf) >> WeightBits);
    o[1] = uint16_t((g + WeightHalf) >> WeightBits);
    o[2] = uint16_t((r + WeightHalf) >> WeightBits);
    o[3] = uint16_t((a + WeightHalf) >> WeightBits);
  }
}

// Output pixels from..to of one row, filtered down from the rows of its taps.
void FilterDownPlain(const uint16_t* const* rows, const int32_t* weights, int32_t count, int32_t from, int32_t to,
                     TColor32* out) {
  for (int32_t x = from; x < to; ++x) {
    uint32_t s[4] = {WeightHalf, WeightHalf, WeightHalf, WeightHalf};
    for (int32_t k = 0; k < count; ++k) {
      const uint16_t* v = rows[k] + size_t(x) * 4;
      for (int c = 0; c < 4; ++c) s[c] += uint32_t(weights[k]) * v[c];
    }
    out[x] = PixelFromSums(s[0] >> WeightBits, s[1] >> WeightBits, s[2] >> WeightBits, s[3] >> WeightBits);
  }
}

// The two passes of the reduction: source rows filtered across into a ring of
// filtered rows, output rows filtered down from the ring into the target.
class TReducer {
public:
  TReducer(int32_t sourceWidth, int32_t sourceHeight, TBitmap32& target, int32_t ringRows)
      : FTarget(target), FSourceWidth(sourceWidth), FSse2(UseSse2()), FAvx2(FSse2 && WideVectorsOn()),
        FX(BuildAxis(sourceWidth, target.Width())), FY(BuildAxis(sourceHeight, target.Height())) {
    if (FAvx2) FWide = BuildWideAxis(FX, sourceWidth);
    FRingRows = ringRows + FY.MaxTaps + 1;
    FRowValues = size_t(target.Width()) * 4;
    FRing.reset(new uint16_t[FRowValues * size_t(FRingRows)]);
    FOpaque.assign(size_t(FRingRows), 0);
  }

  int32_t RingRows() const { return FRingRows; }
  const TTaps& TapsDown(int32_t y) const { return FY.Taps[size_t(y)]; }

  // Opaque: the caller knows that the row has no transparency.
  void FilterAcross(int32_t row, const TColor32* src, bool opaque) {
    uint16_t* out = RingRow(row);
    opaque = opaque || RowIsOpaque(src, FSourceWidth);
    FOpaque[size_t(row % FRingRows)] = opaque;
    const int32_t width = FTarget.Width();
#if defined(__x86_64__)
    if (opaque && FWide.Taps) {
      FilterOpaqueRowWide(src, FWide, out);
      FilterRowPlain(src, FX, FWide.Outputs, width, out);
      return;
    }
#endif
#if defined(__SSE2__)
    if (opaque && FSse2) {
      FilterOpaqueRowSse2(src, FX, out);
      return;
    }
#endif
    FilterRowPlain(src, FX, 0, width, out);
  }

  // Every row of the taps of y must have been filtered across, and none after them
  // that shares a ring slot with one of them.
  void FilterDown(int32_t y) {
    const TTaps& t = FY.Taps[size_t(y)];
    const int32_t* weights = FY.Weights.data() + t.Offset;
    thread_local std::vector<const uint16_t*> rows;
    rows.resize(size_t(t.Count));
    bool opaque = true;
    for (int32_t k = 0; k < t.Count; ++k) {
      rows[size_t(k)] = RingRow(t.First + k);
      opaque = opaque && FOpaque[size_t((t.First + k) % FRingRows)];
    }
    TColor32* out = FTarget.ScanLine(y);
    const int32_t width = FTarget.Width();
#if defined(__x86_64__)
    if (opaque && FAvx2 && (t.Count + 1) / 2 <= WideMaxPairs) {
      FilterDownOpaqueWide(rows.data(), weights, t.Count, width, out);
      FilterDownPlain(rows.data(), weights, t.Count, width / 8 * 8, width, out);
      return;
    }
#endif
#if defined(__SSE2__)
    if (FSse2) {
      FilterDownSse2(rows.data(), weights, t.Count, width, out);
      return;
    }
#endif
    FilterDownPlain(rows.data(), weights, t.Count, 0, width, out);
  }

private:
  uint16_t* RingRow(int32_t sourceRow) { return FRing.get() + FRowValues * size_t(sourceRow % FRingRows); }

  TBitmap32& FTarget;
  int32_t FSourceWidth;
  bool FSse2, FAvx2;  // the loops this reduction runs
  TFilterAxis FX, FY;
  TWideAxis FWide;
  int32_t FRingRows = 0;
  size_t FRowValues = 0;
  std::unique_ptr<uint16_t[]> FRing;  // left uninitialised: every row is written before it is read
  std::vector<uint8_t> FOpaque;
};

// Source rows per band a decoder delivers, and how many bands it may run ahead.
constexpr int32_t DecodeBand = 16;
constexpr int32_t DecodeSlots = 4;
// Target rows whose memory is made ready in one step.
constexpr int32_t PrepareRows = 64;
// Workers that take part: the decoder and three behind it do all the filtering there is
// (it is about half the decoding); more would only wait, and be woken for nothing.
constexpr int32_t MaxParticipants = 4;
// Rows filtered across or down per claim.
constexpr int32_t FilterBatch = 4;

// Makes the pages of a bitmap's fresh memory present, so that writing the rows later
// takes no page faults: one call for the range where the system has it, then one read
// and write back of a byte per page, which also does it where it does not. Only bytes
// of the range are touched, and their values stay.
void PreparePages(TColor32* first, size_t count) {
  static const size_t page = size_t(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
  auto* begin = reinterpret_cast<uint8_t*>(first);
  uint8_t* end = begin + count * sizeof(TColor32);
#if defined(MADV_POPULATE_WRITE)
  const uintptr_t from = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
  ::madvise(reinterpret_cast<void*>(from), size_t(reinterpret_cast<uintptr_t>(end) - from), MADV_POPULATE_WRITE);
#endif
  for (volatile uint8_t* p = begin; p < end;) {
    *p = *p;
    p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) & ~(page - 1)) + page);
  }
}

// The reduction run by the row workers together, in one job: a worker takes whatever
// can be done next and waits only when nothing can. The work: decoding the next band,
// making the memory of the next target rows ready, filtering a row across, filtering
// an output row down. Decoding, the one part that cannot be split, so runs without
// pause on one worker while the others work behind it (a fresh bitmap's page faults
// among that work); a single worker decodes, filters across and down in turn, keeping
// the data in cache.
//
// The decoder never takes the lock the others share while it has a band to decode: it
// publishes each band through an atomic count, and all waiting is on a counter of
// events that anyone bumps after work that may give others some. A decoder that met the
// lock after every band was put to sleep on it whenever a filtering worker held it, and
// on a busy machine woke late, so that the decode, and with it the whole load, ran
// about as long as decoding and filtering one after the other.
class TReducePipeline {
public:
  // Rows from a whole source picture.
  TReducePipeline(const TColor32* source, int32_t width, int32_t height, TBitmap32& target)
      : FReducer(width, height, target, DecodeBand * DecodeSlots), FTarget(target), FWidth(width), FHeight(height),
        FSource(source), FDecoded(height) {
    Init(false);
  }

  // Rows decoded band by band into slots of the pipeline's own. Opaque: no row has
  // transparency (JPEG). Fresh: the target's memory was never written.
  TReducePipeline(TBandRead read, int32_t width, int32_t height, TBitmap32& target, bool opaque, bool fresh)
      : FReducer(width, height, target, DecodeBand * DecodeSlots), FTarget(target), FWidth(width), FHeight(height),
        FRead(std::move(read)), FOpaque(opaque) {
    FSlots.reset(new TColor32[size_t(width) * DecodeBand * DecodeSlots]);
    Init(fresh);
  }

  void Run() {
    const bool alone = RowWorkerCount() == 1 || IsRowWorkerThread();
    const int32_t participants = alone ? 1 : std::min(MaxParticipants, RowWorkerCount());
    ParallelRows(0, participants, [this, alone](int32_t) {
      // The first to arrive decodes (the calling thread, as a rule: it need not be woken).
      if (!alone && FRead && !FDecoderTaken.exchange(true)) DecodeBands();
      Participate(alone);
    });
  }

private:
  enum TWork { wkNone, wkDecode, wkPrepare, wkAcross, wkDown };

  void Init(bool fresh) {
    FBandDone.assign(size_t((FHeight + DecodeBand - 1) / DecodeBand), 0);
    FDownDone.assign(size_t(FTarget.Height()), 0);
    const int32_t chunks = fresh ? (FTarget.Height() + PrepareRows - 1) / PrepareRows : 0;
    FPrepared.assign(size_t(chunks), 0);
  }

  int32_t BandRows(int32_t band) const { return std::min(DecodeBand, FHeight - band * DecodeBand); }
  const TColor32* SourceRow(int32_t row) const {
    if (FSource) return FSource + size_t(row) * size_t(FWidth);
    return FSlots.get() + size_t(row % (DecodeBand * DecodeSlots)) * size_t(FWidth);
  }

  // The slot of the next band is free once the band that held it is filtered across.
  bool SlotFree() const {
    const int32_t next = FDecoded.load(std::memory_order_relaxed) / DecodeBand;
    return FAcrossDone.load(std::memory_order_acquire) >= (next - DecodeSlots + 1) * DecodeBand;
  }

  // Tells every waiting worker that something changed.
  void Bump() {
    FEvents.fetch_add(1, std::memory_order_release);
    FEvents.notify_all();
  }

  void Fail() {
    FFailed.store(true);
    Bump();
  }

  // The decoder's loop: every band as soon as its slot is free, read and published
  // without the lock; while it waits for a slot it filters the rows that hold one.
  void DecodeBands() {
    while (!FFailed.load() && FDecoded.load(std::memory_order_relaxed) < FHeight) {
      const uint32_t seen = FEvents.load(std::memory_order_acquire);
      if (!SlotFree()) {
        if (!HelpOnce()) FEvents.wait(seen, std::memory_order_acquire);
        continue;
      }
      const int32_t index = FDecoded.load(std::memory_order_relaxed);
      try {
        const int32_t rows = ReadBand(index);
        FDecoded.store(index + rows, std::memory_order_release);
      } catch (...) {
        Fail();
        throw;  // the row workers hand it to the caller
      }
      Bump();
    }
  }

  int32_t ReadBand(int32_t index) {
    const int32_t rows = BandRows(index / DecodeBand);
    const int32_t got =
        FRead(FSlots.get() + size_t(index % (DecodeBand * DecodeSlots)) * size_t(FWidth), size_t(FWidth), rows);
    if (got != rows) throw EImageError("Damaged picture: rows missing after row " + std::to_string(index + got));
    return got;
  }

  // ---- under FMutex
  bool CanDecode() const {  // by the one worker of the job
    return FRead && !FDecoding && FDecoded.load(std::memory_order_relaxed) < FHeight && SlotFree();
  }
  bool CanPrepare() const { return FNextPrepare < int32_t(FPrepared.size()); }
  bool CanAcross() const {
    // Its ring slot must be of no use to an output row not yet done.
    const int32_t limit = FDownFrontier < FTarget.Height()
                              ? FReducer.TapsDown(FDownFrontier).First + FReducer.RingRows()
                              : FHeight;
    return FNextAcross < FDecoded.load(std::memory_order_acquire) && FNextAcross < limit;
  }
  bool DownReady() const {  // but for its memory
    if (FNextDown >= FTarget.Height()) return false;
    const TTaps& t = FReducer.TapsDown(FNextDown);
    return t.First + t.Count <= FAcrossDone;
  }
  bool Prepared(int32_t y) const { return FPrepared.empty() || FPrepared[size_t(y / PrepareRows)]; }
  bool CanDown() const { return DownReady() && Prepared(FNextDown); }
  bool Finished() const { return FDownFrontier == FTarget.Height() && FAcrossDone.load() == FHeight; }

  // Alone: in the order that keeps the rows in cache. Else the decoder waiting for a
  // slot takes the work that frees one first, making memory ready only when nothing
  // else is left; the others keep the rows moving and make the memory ready ahead of
  // them.
  TWork Pick(bool alone, bool decoder) const {
    if (alone) {
      if (CanDown()) return wkDown;
      if (DownReady() && CanPrepare()) return wkPrepare;
      return CanAcross() ? wkAcross : CanDecode() ? wkDecode : CanPrepare() ? wkPrepare : wkNone;
    }
    if (decoder) return CanAcross() ? wkAcross : CanDown() ? wkDown : CanPrepare() ? wkPrepare : wkNone;
    return CanAcross() ? wkAcross : CanPrepare() ? wkPrepare : CanDown() ? wkDown : wkNone;
  }

  struct TClaim {
    TWork Work = wkNone;
    int32_t Index = 0;
    int32_t Count = 1;  // rows, for filtering
  };

  // Rows are filtered a few at a time, so that the workers meet at the lock less often.
  TClaim Claim(TWork work) {
    TClaim claim{work};
    switch (work) {
      case wkDecode:
        FDecoding = true;
        claim.Index = FDecoded.load(std::memory_order_relaxed);
        break;
      case wkPrepare: claim.Index = FNextPrepare++; break;
      case wkAcross: {
        claim.Index = FNextAcross;
        const int32_t bandEnd = (FNextAcross / DecodeBand + 1) * DecodeBand;
        const int32_t limit = std::min({FDecoded.load(std::memory_order_relaxed), bandEnd, FNextAcross + FilterBatch});
        while (FNextAcross < limit && CanAcross()) ++FNextAcross;
        claim.Count = FNextAcross - claim.Index;
        break;
      }
      default:
        claim.Index = FNextDown;
        while (FNextDown < claim.Index + FilterBatch && CanDown()) ++FNextDown;
        claim.Count = FNextDown - claim.Index;
        break;
    }
    return claim;
  }

  // Runs without the lock; returns the rows decoded.
  int32_t Do(const TClaim& claim) {
    const int32_t index = claim.Index;
    switch (claim.Work) {
      case wkDecode: return ReadBand(index);
      case wkPrepare: {
        const int32_t first = index * PrepareRows, rows = std::min(PrepareRows, FTarget.Height() - first);
        PreparePages(FTarget.ScanLine(first), size_t(rows) * size_t(FTarget.Width()));
        return 0;
      }
      case wkAcross:
        for (int32_t row = index; row < index + claim.Count; ++row)
          FReducer.FilterAcross(row, SourceRow(row), FOpaque);
        return 0;
      default:
        for (int32_t y = index; y < index + claim.Count; ++y) FReducer.FilterDown(y);
        return 0;
    }
  }

  // Records the work done; true when it may give waiting workers something to do.
  bool Complete(const TClaim& claim, int32_t decoded) {
    switch (claim.Work) {
      case wkDecode:
        FDecoded.store(FDecoded.load(std::memory_order_relaxed) + decoded, std::memory_order_release);
        FDecoding = false;
        return true;
      case wkPrepare:
        FPrepared[size_t(claim.Index)] = 1;
        return true;
      case wkAcross: {
        const int32_t band = claim.Index / DecodeBand;  // a claim stays inside its band
        FBandDone[size_t(band)] += claim.Count;
        int32_t done = FAcrossDone.load(std::memory_order_relaxed);
        if (FBandDone[size_t(band)] < BandRows(band) || band != done / DecodeBand) return false;
        for (int32_t b = band; done < FHeight && FBandDone[size_t(b)] == BandRows(b); ++b) done += BandRows(b);
        FAcrossDone.store(done, std::memory_order_release);
        return true;
      }
      default: {
        std::fill_n(FDownDone.begin() + claim.Index, claim.Count, uint8_t(1));
        const int32_t before = FDownFrontier;
        while (FDownFrontier < FTarget.Height() && FDownDone[size_t(FDownFrontier)]) ++FDownFrontier;
        const bool relieved = FDownFrontier != before && FRingBlocked;
        if (relieved) FRingBlocked = false;
        return relieved;
      }
    }
  }

  // One piece of work other than decoding, if there is one: claimed, done and recorded.
  // Locks FMutex only around the claim and the record.
  bool HelpOnce() {
    std::unique_lock lock(FMutex);
    if (FFailed.load() || Finished()) return false;
    const TWork work = Pick(false, true);
    if (work == wkNone) {
      if (FNextAcross < FDecoded.load(std::memory_order_relaxed)) FRingBlocked = true;
      return false;
    }
    const TClaim claim = Claim(work);
    lock.unlock();
    DoAndRecord(claim, lock);
    return true;
  }

  // Does the claim without the lock and records it under the lock (held on return).
  void DoAndRecord(const TClaim& claim, std::unique_lock<std::mutex>& lock) {
    int32_t decoded = 0;
    try {
      decoded = Do(claim);
    } catch (...) {
      Fail();
      throw;  // the row workers hand it to the caller
    }
    lock.lock();
    // Waiting workers are woken only by what can give them work.
    if (Complete(claim, decoded) || Finished()) Bump();
  }

  void Participate(bool alone) {
    std::unique_lock lock(FMutex);
    while (!FFailed.load() && !Finished()) {
      // Read before the state is looked at: whatever changes it after this moves the
      // counter on, and the wait below returns at once.
      const uint32_t seen = FEvents.load(std::memory_order_acquire);
      const TWork work = Pick(alone, false);
      if (work == wkNone) {
        // Rows wait for their ring slot only while the output rows behind are busy.
        if (FNextAcross < FDecoded.load(std::memory_order_relaxed)) FRingBlocked = true;
        lock.unlock();
        FEvents.wait(seen, std::memory_order_acquire);
        lock.lock();
        continue;
      }
      const TClaim claim = Claim(work);
      lock.unlock();
      DoAndRecord(claim, lock);
    }
  }

  TReducer FReducer;
  TBitmap32& FTarget;
  int32_t FWidth, FHeight;
  const TColor32* FSource = nullptr;
  TBandRead FRead;
  bool FOpaque = false;
  std::unique_ptr<TColor32[]> FSlots;  // DecodeSlots bands of decoded rows, reused in turn

  std::mutex FMutex;
  std::atomic<uint32_t> FEvents{0};  // moved on by all work that may let others go on
  std::atomic<bool> FFailed{false};
  std::atomic<bool> FDecoderTaken{false};  // a worker of several decodes
  bool FDecoding = false;                  // the worker of one decodes now
  bool FRingBlocked = false;
  std::atomic<int32_t> FDecoded{0};  // source rows decoded (or there); written by the decoder only
  int32_t FNextPrepare = 0;   // next chunk of target rows to make ready
  int32_t FNextAcross = 0;    // next source row to filter across
  std::atomic<int32_t> FAcrossDone{0};  // every source row before it is filtered across
  int32_t FNextDown = 0;      // next output row to filter down
  int32_t FDownFrontier = 0;  // every output row before it is done
  std::vector<int32_t> FBandDone;  // rows filtered across, per band
  std::vector<uint8_t> FPrepared;  // per chunk of target rows; empty: nothing to make ready
  std::vector<uint8_t> FDownDone;
};

}  // namespace

TPoint ReducedSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight) {
  if (targetWidth <= 0 || targetHeight <= 0 || targetWidth >= width || targetHeight >= height) return {width, height};
  // The side whose ratio is larger limits: the picture is never smaller than it is
  // shown in either direction.
  if (int64_t(targetWidth) * height >= int64_t(targetHeight) * width)
    return {targetWidth, int32_t(std::max<int64_t>(1, int64_t(height) * targetWidth / width))};
  return {int32_t(std::max<int64_t>(1, int64_t(width) * targetHeight / height)), targetHeight};
}

void ReduceBitmap32Linear(const TBitmap32& source, TBitmap32& target) {
  if (source.Empty() || target.Empty()) return;
  TReducePipeline pipeline(source.Bits(), source.Width(), source.Height(), target);
  target.Lock();
  const TScopeExit unlock([&] { target.Unlock(); });
  pipeline.Run();
}

void ReduceBands(TBandRead read, int32_t width, int32_t height, TBitmap32& target, bool opaque, bool fresh) {
  TReducePipeline pipeline(std::move(read), width, height, target, opaque, fresh);
  pipeline.Run();
}

}  // namespace orv
