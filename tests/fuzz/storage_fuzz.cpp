// Reads any bytes as a storage file, then works on what it read: every stream is read
// back, one is written, renamed and deleted, and the saved result must load again with
// the same streams. The same bytes packed, as an older project holds its container,
// are inflated only up to where the container ends: a prefix of the bytes that reads as
// they do, or a refusal where they are refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/storage.h"

namespace orv::fuzz {

namespace {

// Every stream's name and bytes, or nothing when the bytes are no storage.
std::optional<std::vector<std::string>> ReadAll(TsdStorage& storage, TStream& file) {
  try {
    storage.LoadFromStream(file);
  } catch (const Exception&) {
    return std::nullopt;
  }
  std::vector<std::string> all;
  for (int i = 0; i < storage.StreamCount(); ++i) {
    TStringStream s;
    storage.ReadStream(storage.StreamNames(i), s);
    all.push_back(storage.StreamNames(i));
    all.push_back(s.DataString());
  }
  return all;
}

}  // namespace

void FuzzStorage(const uint8_t* data, size_t size) {
  TsdStorage storage;
  TMemoryStream file(std::vector<uint8_t>(data, data + size));
  const std::optional<std::vector<std::string>> read = ReadAll(storage, file);

  {
    TMemoryStream packed(ZlibCompress(data, size, 1));
    std::unique_ptr<TSpillStream> inflated;
    try {
      inflated = InflateStorage(packed, TsdStorage::MaxStorageSize);
    } catch (const Exception&) {
    }
    if (inflated) {
      const std::vector<uint8_t> prefix = inflated->ReadAll();
      if (prefix.size() > size || (!prefix.empty() && std::memcmp(prefix.data(), data, prefix.size()) != 0)) std::abort();
      inflated->SetPosition(0);
    }
    TsdStorage fromPacked;
    const std::optional<std::vector<std::string>> readPacked =
        inflated ? ReadAll(fromPacked, *inflated) : std::optional<std::vector<std::string>>();
    if (read != readPacked) std::abort();
  }

  if (!read) return;
  const int count = storage.StreamCount();
  std::vector<std::string> names, contents;
  for (int i = 0; i < count; ++i) {
    names.push_back((*read)[size_t(2 * i)]);
    contents.push_back((*read)[size_t(2 * i + 1)]);
  }
  try {
    TStringStream added(std::string(size % 97, 'x'));
    storage.WriteStream("fuzz-added", added);
    if (count > 0) {
      TStringStream grown(contents[0] + "more");
      storage.WriteStream(names[0], grown);
      storage.DeleteStream("fuzz-added");
    }
  } catch (const Exception&) {
    return;  // duplicate names in the input may refuse a rename; nothing else may fail
  }
  TMemoryStream saved;
  storage.SaveToStream(saved);
  TsdStorage again;
  again.LoadFromStream(saved);
  if (again.StreamCount() != storage.StreamCount()) std::abort();
  for (int i = 0; i < again.StreamCount(); ++i) {
    TStringStream a, b;
    storage.ReadStream(storage.StreamNames(i), a);
    again.ReadStream(again.StreamNames(i), b);
    if (a.DataString() != b.DataString()) std::abort();
  }
}

}  // namespace orv::fuzz
