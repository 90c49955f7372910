/*
 * Tests a project file by following the reader's first steps on storage objects of its own,
 * leaving any open document alone. The layout decides the path: packed forms have only their head
 * inflated, while the others have their index found and parsed. Failures leave as one exception
 * type.
 */
#include "app/io/project_check.h"

#include <filesystem>
#include <vector>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/zlib_stream.h"

namespace orv {

namespace {

// The document container: its header and index sound, its own index there and
// readable as XML.
void CheckDocumentContainer(TsdStorage& document) {
  const char* name = TdtpDocument::IndexStreamName;
  if (!document.StreamExists(name) || document.StreamSize(name) == 0) throw EProjectFileError("No index found in archive");
  TMemoryStream index;
  document.ReadStream(name, index);
  auto xml = CreateXmlDocument("");
  xml->LoadFromStream(index);
}

// A packed document container: it must inflate, and to a container's head.
void CheckPackedContainer(TStream& packed) {
  // Fewer than 14 bytes may come back; those present are judged first, then a short head is
  // refused.
  const std::vector<uint8_t> head = ZlibInflateHead(packed, 14);
  CheckStorageHead(head.data(), head.size());
  if (head.size() < 14) throw EProjectFileError("File is not a storage file");
}

}  // namespace

void CheckProjectFile(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) throw EProjectFileError("Cannot find file \"" + fileName + "\"");
  try {
    const TProjectLayout layout = ProjectLayoutOf(fileName);
    // A file of no recognised form is also laid out as pfZlib, so it is the inflating that turns
    // it away.
    if (layout.Form == TProjectForm::pfContainedZlib || layout.Form == TProjectForm::pfZlib) {
      TFileStream file(fileName, fmOpenRead);
      TStreamWindow packed(file, layout.Place.Offset, layout.Place.Size);
      CheckPackedContainer(packed);
    } else {
      TsdStorage document;
      document.OpenFile(fileName, layout.Place.Offset, layout.Place.Size);
      CheckDocumentContainer(document);
    }
  } catch (const EProjectFileError&) {
    // Passed on as it is, ahead of the general handler, which would rebuild it from its text
    // alone.
    throw;
  } catch (const std::exception& e) {
    throw EProjectFileError(e.what());
  }
}

}  // namespace orv
