#include "app/io/project_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/io/project_file.h"
#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/zlib_stream.h"

namespace orv {

namespace {

// The document's own index stream, which every document container holds.
constexpr const char* kDocumentIndex = "Index.xml";

// A part of another stream seen as a stream of its own, read-only: a container that
// lies inside a file is checked where it lies.
class TStreamWindow : public TStream {
public:
  TStreamWindow(TStream& source, int64_t offset, int64_t size) : FSource(source), FOffset(offset), FSize(size) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(count, 0));
    if (n == 0) return 0;
    FSource.SetPosition(FOffset + FPosition);
    const int64_t read = FSource.Read(buffer, n);
    if (read > 0) FPosition += read;
    return read;
  }
  int64_t Write(const void*, int64_t) override { throw EWriteError("Stream write error"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    FPosition = std::clamp<int64_t>(base + offset, 0, FSize);
    return FPosition;
  }
  int64_t Size() override { return FSize; }

private:
  TStream& FSource;
  int64_t FOffset, FSize;
  int64_t FPosition = 0;
};

// The document container in stream: its header and index sound, its own index there
// and readable as XML.
void CheckDocumentContainer(TStream& stream) {
  const std::vector<TsdIndexItem> index = TsdStorage::ReadIndexOf(stream);
  const std::u32string key = TsdStorage::StreamNameKey(kDocumentIndex);
  const auto found = std::find_if(index.begin(), index.end(),
                                  [&key](const TsdIndexItem& item) { return TsdStorage::StreamNameKey(item.Name) == key; });
  if (found == index.end() || found->Size == 0) throw EProjectFileError("No index found in archive");
  TStreamWindow part(stream, found->Offset, found->Size);
  auto xml = CreateXmlDocument("");
  xml->LoadFromStream(part);
}

// A packed document container: it must inflate, and to a container.
void CheckPackedContainer(TStream& packed) {
  const std::vector<uint8_t> head = ZlibInflateHead(packed, 4);
  if (head.size() < 4 || std::memcmp(head.data(), "STOR", 4) != 0)
    throw EProjectFileError("File is not a storage file");
}

}  // namespace

void CheckProjectFile(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) throw EProjectFileError("Cannot find file \"" + fileName + "\"");
  try {
    TsdStorage outer;
    bool isContainer = false;
    try {
      outer.OpenFile(fileName);
      isContainer = true;
    } catch (const std::exception&) {
      // Not a container: one of the two older forms below.
    }
    TFileStream file(fileName, fmOpenRead);
    int64_t offset = 0, size = 0;
    if (isContainer && outer.SourceExtent(ProjectZlibDocumentStream, offset, size)) {
      TStreamWindow packed(file, offset, size);
      CheckPackedContainer(packed);
    } else if (isContainer && outer.SourceExtent(ProjectDocumentStream, offset, size)) {
      TStreamWindow document(file, offset, size);
      CheckDocumentContainer(document);
    } else {
      char magic[4] = {};
      if (file.Read(magic, 4) == 4 && std::memcmp(magic, "STOR", 4) == 0) {
        CheckDocumentContainer(file);
      } else {
        file.SetPosition(0);
        CheckPackedContainer(file);
      }
    }
  } catch (const EProjectFileError&) {
    throw;
  } catch (const std::exception& e) {
    throw EProjectFileError(e.what());
  }
}

}  // namespace orv
