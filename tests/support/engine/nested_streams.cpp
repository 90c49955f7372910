/*
 * Unpacks a container held as a stream in another one, through memory; replacing a stream repacks
 * both from the inside out.
 */
#include "tests/support/engine/nested_streams.h"

#include "engine/io/storage.h"
#include "platform/rtl/stream.h"

namespace orv::test {

std::string NestedStream(const std::string& file, const std::string& outer, const std::string& name) {
  TsdStorage container;
  container.LoadFromFile(file);
  TMemoryStream inner;
  container.ReadStream(outer, inner);
  TsdStorage nested;
  nested.LoadFromStream(inner);
  TMemoryStream bytes;
  nested.ReadStream(name, bytes);
  return {reinterpret_cast<const char*>(bytes.Memory()), size_t(bytes.Size())};
}

void ReplaceNestedStream(const std::string& file, const std::string& outer, const std::string& name,
                         const std::string& bytes) {
  TsdStorage container;
  container.LoadFromFile(file);
  TMemoryStream inner;
  container.ReadStream(outer, inner);
  TsdStorage nested;
  nested.LoadFromStream(inner);
  TStringStream replaced(bytes);
  nested.WriteStream(name, replaced);
  TMemoryStream written;
  nested.SaveToStream(written);
  // Saving moved the position to the end; rewound so that the container is stored from its first
  // byte.
  written.SetPosition(0);
  container.WriteStream(outer, written);
  // The file is written only here, so an exception in an earlier step leaves it as it was.
  container.SaveToFile(file);
}

}  // namespace orv::test
