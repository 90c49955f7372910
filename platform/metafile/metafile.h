// Enhanced (EMF) and Windows (WMF, with or without the placeable header) metafiles read
// into a checked list of records. Decoding checks the header and every record's size
// and place in the file, so the player can trust the list; what a record holds inside is
// checked when it is played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/rtl/exception.h"

namespace orv {

// A metafile whose header or record list is damaged. The message says what is wrong.
ORV_DECLARE_EXCEPTION(EMetafileError, Exception)

enum class TMetafileKind : uint8_t { Emf, Wmf, PlaceableWmf };

// One record as the file holds it: its type (an EMF record type, or a WMF function
// number), where it starts (from the start of the file, header records included) and its
// whole size in bytes. Every record lies inside the file; an EMF record's size is at
// least 8 and a multiple of 4, a WMF record's at least 6 and even.
struct TMetafileRecord {
  uint32_t Type = 0;
  uint64_t Offset = 0;
  uint64_t Size = 0;
};

// The limits a metafile from outside is held to.
constexpr uint32_t MetafileMaxObjects = 65535;  // object table entries
constexpr uint64_t MetafileMaxRecords = 1u << 22;

class TMetafile {
public:
  TMetafile() = default;  // an empty picture: no records, every box 0

  // Raises EMetafileError when the bytes are no metafile or the header or a record's
  // size is damaged. The bytes are copied.
  static TMetafile Decode(const uint8_t* data, size_t size);
  static TMetafile Decode(const std::vector<uint8_t>& bytes) { return Decode(bytes.data(), bytes.size()); }

  TMetafileKind Kind() const { return FKind; }
  bool IsEmf() const { return FKind == TMetafileKind::Emf; }
  bool Empty() const { return FRecords.empty(); }

  // EMF: the picture's frame in 0.01 mm and its bounds in reference-device pixels, both
  // inclusive as the header holds them; the reference device's size in pixels and in mm.
  const TRect& Frame() const { return FFrame; }
  const TRect& Bounds() const { return FBounds; }
  TPoint DevicePixels() const { return FDevicePixels; }
  TPoint DeviceMillimeters() const { return FDeviceMillimeters; }
  // The reference device's size in mm, from its micrometres where the header has them.
  double DeviceWidthMm() const { return FDeviceMm[0]; }
  double DeviceHeightMm() const { return FDeviceMm[1]; }

  // Placeable WMF: the picture's box in its logical units and how many make an inch.
  const TRect& PlaceableBox() const { return FPlaceableBox; }
  uint16_t UnitsPerInch() const { return FUnitsPerInch; }

  // The size the picture asks for, in pixels at the given resolution: the EMF frame, the
  // placeable box, and for a plain WMF its first window extent taken as pixels at 96 dpi
  // (0 x 0 when it sets none).
  TFloatPoint SizeInPixels(double dotsPerInch) const;

  // The rectangle of logical (EMF: reference-device) units that the player maps onto its
  // target: the EMF frame in device pixels, the placeable box, or a plain WMF's first
  // window origin and extent (empty when it sets none).
  TFloatRect PlayFrame() const;

  // Object table size the header asks for (EMF handles, WMF objects), held to
  // MetafileMaxObjects.
  uint32_t ObjectCount() const { return FObjectCount; }

  // A Windows metafile may carry a whole enhanced metafile in its comment escapes, the
  // picture its writer drew with what the older format cannot hold (translucency). When
  // every chunk is there, in order, and the checksum and sizes agree, that copy decodes
  // here and the player plays it in place of the Windows records; a damaged or
  // incomplete copy is ignored (nullptr).
  const TMetafile* Embedded() const { return FEmbedded.get(); }

  const std::vector<TMetafileRecord>& Records() const { return FRecords; }
  size_t RecordCount() const { return FRecords.size(); }
  // The bytes of a record from its first byte (its type and size fields included).
  const uint8_t* RecordData(size_t index) const { return FBytes.data() + FRecords[index].Offset; }
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
  void DecodeEmf();
  void DecodeWmf(size_t start);
  void DecodeEmbeddedEmf();

  std::vector<uint8_t> FBytes;
  std::vector<TMetafileRecord> FRecords;
  TMetafileKind FKind = TMetafileKind::Emf;
  TRect FFrame, FBounds, FPlaceableBox;
  TPoint FDevicePixels, FDeviceMillimeters;
  double FDeviceMm[2] = {0, 0};
  uint16_t FUnitsPerInch = 0;
  uint32_t FObjectCount = 0;
  TFloatRect FWmfWindow;  // a plain WMF's first window, empty when none
  std::shared_ptr<const TMetafile> FEmbedded;
};

}  // namespace orv
