/*
 * Turns the bytes of a metafile into a copy held by the object plus a list of records that index
 * into it by offset. Decode picks the format from the first bytes, then DecodeEmf or DecodeWmf
 * walks the records, refusing damaged sizes with EMetafileError. For Windows metafiles
 * DecodeEmbeddedEmf runs last, because it searches the finished record list for an enhanced copy,
 * and it drops a bad copy instead of raising. SizeInPixels and PlayFrame compute their results
 * from the boxes and device sizes that decoding stored.
 */
#include "platform/metafile/metafile.h"

#include <algorithm>
#include <string>

#include "platform/metafile/metafile_records.h"

namespace orv {

using namespace metafile;

namespace {

[[noreturn]] void Damaged(const std::string& detail) { throw EMetafileError("Damaged metafile: " + detail); }

}  // namespace

TMetafile TMetafile::Decode(const uint8_t* data, size_t size) {
  TMetafile mf;
  // A bare Windows header takes 18 bytes, so from here on the format tests may read the first
  // words without further checks.
  if (!data || size < 18) Damaged("too short for a header");
  mf.FBytes.assign(data, data + size);
  const uint8_t* d = mf.FBytes.data();
  // The signature sits at byte 40, hence the 44 bytes needed before it is read.
  if (size >= 44 && Le32(d) == EMR_HEADER && Le32(d + 40) == EmfSignature) {
    mf.FKind = TMetafileKind::Emf;
    mf.DecodeEmf();
  } else if (Le32(d) == PlaceableKey) {
    if (size < 22 + 18) Damaged("the placeable header is cut off");
    mf.FKind = TMetafileKind::PlaceableWmf;
    mf.FPlaceableBox = {LeS16(d + 6), LeS16(d + 8), LeS16(d + 10), LeS16(d + 12)};
    mf.FUnitsPerInch = Le16(d + 14);
    if (mf.FUnitsPerInch == 0) Damaged("the placeable header gives 0 units per inch");
    // Only a box without width or height is refused; one with its sides swapped is accepted as a
    // mirrored picture.
    if (mf.FPlaceableBox.Left == mf.FPlaceableBox.Right || mf.FPlaceableBox.Top == mf.FPlaceableBox.Bottom)
      Damaged("the placeable box is empty");
    mf.DecodeWmf(22);
    mf.DecodeEmbeddedEmf();
  } else if ((Le16(d) == 1 || Le16(d) == 2) && Le16(d + 2) == 9) {
    mf.FKind = TMetafileKind::Wmf;
    mf.DecodeWmf(0);
    mf.DecodeEmbeddedEmf();
  } else {
    Damaged("neither an enhanced nor a Windows metafile");
  }
  return mf;
}

void TMetafile::DecodeEmf() {
  const uint8_t* d = FBytes.data();
  const uint64_t size = FBytes.size();
  const uint64_t headerSize = Le32(d + 4);
  // The least size of 88 covers the fixed fields read below, up to the device's millimetres at
  // byte 84.
  if (headerSize < 88 || headerSize > size || headerSize % 4) Damaged("the header's size is wrong");
  FBounds = {LeS32(d + 8), LeS32(d + 12), LeS32(d + 16), LeS32(d + 20)};
  FFrame = {LeS32(d + 24), LeS32(d + 28), LeS32(d + 32), LeS32(d + 36)};
  FObjectCount = std::min<uint32_t>(Le16(d + 56), MetafileMaxObjects);
  // The reference device: szlDevice at 72, szlMillimeters at 80.
  FDevicePixels = {LeS32(d + 72), LeS32(d + 76)};
  FDeviceMillimeters = {LeS32(d + 80), LeS32(d + 84)};
  if (FDevicePixels.X <= 0 || FDevicePixels.Y <= 0 || FDeviceMillimeters.X <= 0 || FDeviceMillimeters.Y <= 0)
    Damaged("the reference device has no size");
  FDeviceMm[0] = FDeviceMillimeters.X, FDeviceMm[1] = FDeviceMillimeters.Y;
  // The micrometre fields end at byte 108, so a shorter header keeps whole millimetres. Both must
  // be positive or neither is used: 320000 becomes 320.0 mm.
  if (headerSize >= 108 && LeS32(d + 100) > 0 && LeS32(d + 104) > 0)
    FDeviceMm[0] = LeS32(d + 100) / 1000.0, FDeviceMm[1] = LeS32(d + 104) / 1000.0;
  // The differences are taken in 64 bits, as two extreme 32-bit edges would overflow.
  if (int64_t(FFrame.Right) - FFrame.Left <= 0 || int64_t(FFrame.Bottom) - FFrame.Top <= 0) {
    // A frame left empty by its writer: take the bounds, in device pixels, instead.
    if (int64_t(FBounds.Right) - FBounds.Left < 0 || int64_t(FBounds.Bottom) - FBounds.Top < 0)
      Damaged("the picture's frame is empty");
    // Hundredths of a millimetre per device pixel: 320 mm over 1280 pixels gives 25. Bounds are
    // inclusive, so 0 to 99 is 100 pixels and yields a frame from 0 to 2500; hence the added 1.
    const double mx = 100.0 * FDeviceMm[0] / FDevicePixels.X, my = 100.0 * FDeviceMm[1] / FDevicePixels.Y;
    FFrame = {RoundPixel(FBounds.Left * mx), RoundPixel(FBounds.Top * my), RoundPixel((FBounds.Right + 1.0) * mx),
              RoundPixel((FBounds.Bottom + 1.0) * my)};
    if (FFrame.Right <= FFrame.Left || FFrame.Bottom <= FFrame.Top) Damaged("the picture's frame is empty");
  }
  // The file may be longer than the header says (padding); never trust it to be shorter.
  uint64_t end = Le32(d + 48);
  // A stated end inside the header or past the data is replaced by the real size; one in between
  // ends the walk there.
  if (end < headerSize || end > size) end = size;
  // The walk starts at 0, so the header itself becomes the first record.
  uint64_t at = 0;
  while (at < end) {
    if (end - at < 8) Damaged("a record is cut off at byte " + std::to_string(at));
    const uint32_t type = Le32(d + at);
    const uint64_t recSize = Le32(d + at + 4);
    // The minimum of 8 also keeps the loop moving, since a size of 0 would never advance it.
    if (recSize < 8 || recSize % 4) Damaged("a record at byte " + std::to_string(at) + " has a wrong size");
    if (recSize > end - at) Damaged("a record at byte " + std::to_string(at) + " is cut off");
    if (FRecords.size() >= MetafileMaxRecords) Damaged("too many records");
    FRecords.push_back({type, at, recSize});
    at += recSize;
    if (type == EMR_EOF) break;
  }
}

void TMetafile::DecodeWmf(size_t start) {
  // Positions here count from the Windows header, while stored offsets and messages add start to
  // count from the file's first byte.
  const uint8_t* d = FBytes.data() + start;
  const uint64_t size = FBytes.size() - start;
  if (size < 18) Damaged("the header is cut off");
  const uint16_t type = Le16(d), headerWords = Le16(d + 2);
  if ((type != 1 && type != 2) || headerWords != 9) Damaged("the header is not a Windows metafile's");
  FObjectCount = std::min<uint32_t>(Le16(d + 10), MetafileMaxObjects);
  uint64_t at = 18;
  bool windowOrg = false, windowExt = false;
  while (at < size) {
    if (size - at < 6) {
      if (!FRecords.empty()) break;  // trailing padding after the last record
      Damaged("a record is cut off at byte " + std::to_string(start + at));
    }
    // The size is held in 16-bit words and widened before doubling, so a huge value cannot wrap
    // round to a small one.
    const uint64_t recSize = uint64_t(Le32(d + at)) * 2;
    const uint16_t function = Le16(d + at + 4);
    if (recSize < 6) Damaged("a record at byte " + std::to_string(start + at) + " has a wrong size");
    if (recSize > size - at) Damaged("a record at byte " + std::to_string(start + at) + " is cut off");
    if (FRecords.size() >= MetafileMaxRecords) Damaged("too many records");
    FRecords.push_back({function, start + at, recSize});
    // Ten bytes are the six of size and function plus two parameters, y stored before x.
    if (recSize >= 10 && (function == META_SETWINDOWORG || function == META_SETWINDOWEXT)) {
      const float y = LeS16(d + at + 6), x = LeS16(d + at + 8);
      // Only the first origin and first extent count, in either order: extent 200 x 100 followed
      // by origin (10, 20) gives the window 10, 20, 210, 120.
      if (function == META_SETWINDOWORG && !windowOrg) {
        windowOrg = true;
        const float w = FWmfWindow.Width(), h = FWmfWindow.Height();
        FWmfWindow = {x, y, x + w, y + h};
      } else if (function == META_SETWINDOWEXT && !windowExt) {
        windowExt = true;
        FWmfWindow.Right = FWmfWindow.Left + x;
        FWmfWindow.Bottom = FWmfWindow.Top + y;
      }
    }
    at += recSize;
    if (function == META_EOF) break;
  }
  // An origin alone makes no window, so it is cleared.
  if (!windowExt) FWmfWindow = {};
}

// The comment escapes that carry an enhanced metafile: each holds a 34-byte header
// (identifier "WMFC", comment type 1, version 1.0, the checksum in the first chunk, flags,
// the number of chunks, this chunk's size, the bytes still to come after it and the whole
// size) and then its piece of the file.
void TMetafile::DecodeEmbeddedEmf() {
  constexpr uint32_t Identifier = 0x43464D57;  // "WMFC"
  constexpr uint64_t Header = 10 + 34;         // the record's own fields, then the comment's
  constexpr uint64_t MaxEmbedded = uint64_t(1) << 30;
  std::vector<uint8_t> emf;
  uint32_t chunks = 0, expectedChunks = 0, total = 0;
  uint16_t checksum = 0;
  for (const TMetafileRecord& rec : FRecords) {
    // Forty-four bytes keep every fixed field read below inside the record; other escapes are
    // passed over, not treated as damage.
    if (rec.Type != META_ESCAPE || rec.Size < Header) continue;
    const uint8_t* p = FBytes.data() + rec.Offset;
    if (Le16(p + 6) != 0x000F || Le32(p + 10) != Identifier) continue;
    const uint32_t byteCount = Le16(p + 8), type = Le32(p + 14), version = Le32(p + 18);
    const uint32_t count = Le32(p + 28), current = Le32(p + 32), remaining = Le32(p + 36), size = Le32(p + 40);
    // Anything out of line means the copy cannot be trusted: the Windows records play.
    if (type != 1 || version != 0x00010000) return;
    // The chunk must fit both the escape's own byte count and the record, because the two sizes
    // are stored separately.
    if (uint64_t(current) + 34 > byteCount || uint64_t(current) + Header > rec.Size) return;
    if (chunks == 0) {
      // The copy cannot be larger than the file that carries it, which also bounds the
      // reservation.
      if (count == 0 || size == 0 || size > MaxEmbedded || size > FBytes.size()) return;
      expectedChunks = count, total = size, checksum = Le16(p + 22);
      emf.reserve(size);
    } else if (count != expectedChunks || size != total) {
      return;
    }
    // This enforces the order: with a total of 10000, chunks of 8192 and 1808 must leave 1808 and
    // then 0 to come.
    if (uint64_t(emf.size()) + current + remaining != total) return;
    emf.insert(emf.end(), p + Header, p + Header + current);
    if (++chunks == expectedChunks) break;
  }
  if (chunks == 0 || chunks != expectedChunks || emf.size() != total || total % 2) return;
  uint16_t x = 0;
  // Words that XOR to 0x1234 need a stored checksum of 0xEDCC. The even total tested above keeps
  // the last word whole.
  for (size_t i = 0; i < emf.size(); i += 2) x ^= Le16(emf.data() + i);
  // The checksum makes the XOR of all words, the checksum's own included, come out to
  // zero once one is added to it: it is the XOR's two's complement.
  if (checksum != uint16_t(~x + 1)) return;
  // With this signature Decode takes the enhanced branch, which looks for no embedded copy, so the
  // nesting ends after one level.
  if (emf.size() < 44 || Le32(emf.data()) != EMR_HEADER || Le32(emf.data() + 40) != EmfSignature) return;
  try {
    TMetafile inner = Decode(emf);
    FEmbedded = std::make_shared<const TMetafile>(std::move(inner));
  } catch (const EMetafileError&) {
    // A damaged copy is no picture: the Windows records stand.
  }
}

TFloatPoint TMetafile::SizeInPixels(double dotsPerInch) const {
  switch (FKind) {
    case TMetafileKind::Emf:
      return {float((int64_t(FFrame.Right) - FFrame.Left) / 2540.0 * dotsPerInch),
              float((int64_t(FFrame.Bottom) - FFrame.Top) / 2540.0 * dotsPerInch)};
    // With 1440 units per inch, a box 2880 wide is 192 pixels at 96 dpi.
    case TMetafileKind::PlaceableWmf:
      return {float(std::abs(FPlaceableBox.Right - FPlaceableBox.Left) * dotsPerInch / FUnitsPerInch),
              float(std::abs(FPlaceableBox.Bottom - FPlaceableBox.Top) * dotsPerInch / FUnitsPerInch)};
    case TMetafileKind::Wmf:
      return {float(std::abs(FWmfWindow.Width()) * dotsPerInch / 96.0),
              float(std::abs(FWmfWindow.Height()) * dotsPerInch / 96.0)};
  }
  return {};
}

TFloatRect TMetafile::PlayFrame() const {
  switch (FKind) {
    case TMetafileKind::Emf: {
      // An object that was never decoded has zero sizes, and the divisions below would yield no
      // number.
      if (FDevicePixels.X <= 0) return {};
      // Device pixels per hundredth of a millimetre: 1280 over 320 mm gives 0.04, taking a frame
      // edge at 2500 to 100.
      const double sx = double(FDevicePixels.X) / (FDeviceMm[0] * 100.0);
      const double sy = double(FDevicePixels.Y) / (FDeviceMm[1] * 100.0);
      return {float(FFrame.Left * sx), float(FFrame.Top * sy), float(FFrame.Right * sx), float(FFrame.Bottom * sy)};
    }
    // The edges keep their order here, so a mirrored box reaches the caller mirrored, whereas
    // SizeInPixels takes absolute lengths.
    case TMetafileKind::PlaceableWmf:
      return {float(FPlaceableBox.Left), float(FPlaceableBox.Top), float(FPlaceableBox.Right),
              float(FPlaceableBox.Bottom)};
    case TMetafileKind::Wmf: return FWmfWindow;
  }
  return {};
}

}  // namespace orv
