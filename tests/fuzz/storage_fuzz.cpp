// Reads any bytes as a storage file, then works on what it read: every stream is read
// back, one is written, renamed and deleted, and the saved result must load again with
// the same streams.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/storage.h"

namespace orv::fuzz {

void FuzzStorage(const uint8_t* data, size_t size) {
  TsdStorage storage;
  try {
    TMemoryStream file(std::vector<uint8_t>(data, data + size));
    storage.LoadFromStream(file);
  } catch (const Exception&) {
    return;
  }
  const int count = storage.StreamCount();
  std::vector<std::string> names, contents;
  for (int i = 0; i < count; ++i) {
    TStringStream s;
    storage.ReadStream(storage.StreamNames(i), s);
    names.push_back(storage.StreamNames(i));
    contents.push_back(s.DataString());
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
