// What a drag that starts inside the program carries: the control or view it came
// from, the kind of item, its index there and, for thumbnails, the picture's file.
// It travels between windows as bytes, and anything may arrive as those bytes (another
// program can offer the same type), so the reader trusts nothing it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

enum TDragItemKind : uint8_t { dikShape, dikThumbnail, dikLayer, dikPage };

struct TDragRecord {
  std::string Source;            // the objectName of the control or view the drag started in
  TDragItemKind Kind = dikShape;
  int32_t Index = -1;            // the item's index in its source; -1 for none
  std::string File;              // the picture of a thumbnail; empty for the other kinds
  friend bool operator==(const TDragRecord&, const TDragRecord&) = default;
};

// Line oriented text, one "key value" line each after a header naming the format;
// control characters and "%" in the values are written as %XX.
std::string SerializeDragRecord(const TDragRecord& record);
// The record, or nothing for bytes that are not exactly what SerializeDragRecord
// writes: another header, a missing, repeated or unknown key, an unknown kind, an index
// below -1 or not a number, a broken escape, a NUL in a text, or more than MaxDragRecordBytes.
std::optional<TDragRecord> ParseDragRecord(std::string_view bytes);

constexpr size_t MaxDragRecordBytes = 64 * 1024;

}  // namespace orv
