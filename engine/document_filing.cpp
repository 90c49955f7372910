// Saving and loading the document container: "Index.xml" with the document settings,
// one "Page%.4d.xml" per page, read when the page first becomes current and rewritten
// only when it changed or was never stored, and the "Fonts.dat" glyph cache.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/property_table.h"
#include "engine/io/read_notes.h"
#include "engine/resources/resource.h"
#include "engine/resources/resource_thread.h"
#include "engine/io/xml_buffers.h"
#include "engine/io/xml_factory.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/scope.h"
#include "platform/ui/cursors.h"

namespace orv {

namespace {

constexpr const char* FontStreamName = "Fonts.dat";
// A stored thumbnail claiming more than this is damaged, not a thumbnail.
constexpr int64_t MaxThumbnailPixels = int64_t(4096) * 4096;

// An ordinal from a file: a value outside the enumeration takes the default, so that no
// enumeration ever holds a value it does not name.
template <class E> E ReadOrdinal(TXmlNode root, const char* name, E last, E def) {
  const int32_t v = root.ReadInteger(name, static_cast<int32_t>(def));
  return v >= 0 && v <= static_cast<int32_t>(last) ? static_cast<E>(v) : def;
}

// The page number that a stream name like "Page0003.xml" stands for; 0 when its four
// characters after "Page" are no decimal number.
int PageNumberOfStream(const std::string& name) {
  if (name.size() < 8) return 0;
  for (int i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "PAGE"[i]) return 0;
  int n = 0;
  for (int i = 4; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// The name a page not read yet shows in the page tabs, from the start of its stream,
// where the page writes its own properties before its shapes; a damaged or unusual
// stream leaves the page unnamed until it is read.
void LoadStoredPageName(TdtpPage& page, TsdStorage& storage, int number) {
  constexpr int64_t HeadBytes = 4096;
  const std::string name = TdtpDocument::PageStreamName(number);
  try {
    if (!storage.StreamExists(name)) return;
    std::string head(HeadBytes, '\0');
    head.resize(static_cast<size_t>(storage.ReadStreamHead(name, head.data(), HeadBytes)));
    if (std::optional<std::string> stored = ChildTextInHead(head, "Name")) page.SetName(*stored);
  } catch (const std::exception&) {
  }
}

// The stored thumbnail of page number into the page; a stream that is missing or no
// readable bitmap leaves the page without one.
void LoadThumbnail(TdtpPage& page, TsdStorage& storage, int number) {
  const std::string name = TdtpDocument::ThumbStreamName(number);
  try {
    if (!storage.StreamExists(name)) return;
    TMemoryStream data;
    storage.ReadStream(name, data);
    if (data.Size() == 0) return;
    const std::vector<uint8_t>& bytes = data.Bytes();
    if (ReadImageInfo(bytes.data(), bytes.size()).Format != ifBmp) return;
    TDecodeOptions options;
    options.MaxPixels = MaxThumbnailPixels;
    TBitmap32 picture;
    DecodeImage(bytes, picture, options);
    if (!picture.Empty()) page.SetThumbnail(&picture);
  } catch (const std::exception&) {
    // A damaged thumbnail is made again from the page when it is next needed.
  }
}

// The page's thumbnail, rebuilt when out of date, as a 24-bit Windows bitmap beside its
// page stream; without a thumbnail the stream goes. The thumbnail only accompanies the
// page: a page that cannot be drawn (a failing shape, a page too large to render at
// once) is saved all the same, without a thumbnail, rather than failing the save.
void SaveThumbnail(TdtpPage& page, TsdStorage& storage, int number) {
  const std::string name = TdtpDocument::ThumbStreamName(number);
  TMemoryStream data;
  try {
    TBitmap32* thumb = page.GetThumbnail();
    if (thumb && !thumb->Empty()) {
      TEncodeOptions options;
      options.BmpBitCount = 24;
      EncodeImage(*thumb, ifBmp, data, options);
    }
  } catch (const std::exception&) {
    data.Clear();
  }
  if (data.Size() == 0) {
    storage.DeleteStream(name);  // an older picture would show a page that is no more
    return;
  }
  data.SetPosition(0);
  storage.WriteStream(name, data);
}

}  // namespace

// ---- the font cache seam ---------------------------------------------------------------

void TdtpDocument::LoadFontCache(TStream& stream) { FFontManager->LoadFontCache(stream); }

void TdtpDocument::SaveFontCache(TStream& stream) {
  const bool unread = std::any_of(FPages.begin(), FPages.end(), [](const auto& page) { return !page->IsLoaded(); });
  FFontManager->SaveFontCache(stream, unread);
}

// ---- loading -----------------------------------------------------------------------------

void TdtpDocument::LoadFromFile(const std::string& fileName) { LoadFromFile(fileName, 0, -1); }

void TdtpDocument::LoadFromFile(const std::string& fileName, int64_t offset, int64_t size) {
  CheckNotWorking();
  TWorkingBracket working(*this, crHourGlass);
  TDocumentIOLock lock;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw EDocumentError("Cannot find file \"" + fileName + "\"");
  Reset();
  if (size >= 0)
    FStorage->OpenFile(fileName, offset, size);
  else if (FArchiveDirect)
    FStorage->OpenFileDirect(fileName);
  else
    FStorage->OpenFile(fileName);
  LoadFromArchive();
}

void TdtpDocument::LoadFromStream(TStream& stream) {
  CheckNotWorking();
  TWorkingBracket working(*this, crHourGlass);
  TDocumentIOLock lock;
  Reset();
  FStorage->LoadFromStream(stream);
  LoadFromArchive();
}

void TdtpDocument::LoadFromArchive() {
  {
    TDocumentIOLock lock;
    TRestore loading(FIsLoading, true);
    if (!FStorage) throw EDocumentError("Archive does not exist");

    TMemoryStream index;
    FStorage->ReadStream(IndexStreamName, index);
    if (index.Size() == 0) throw EDocumentError("No index found in archive");
    auto xml = CreateXmlDocument("");
    index.SetPosition(0);
    xml->LoadFromStream(index);
    ReadDocumentXml(xml->Root());

    // The largest page number stored, but never more pages than a document may hold:
    // a stray "Page9999.xml" must not make thousands of empty pages.
    int count = 0;
    for (int i = 0; i < FStorage->StreamCount(); ++i)
      count = std::max(count, PageNumberOfStream(FStorage->StreamNames(i)));
    count = std::min(count, static_cast<int>(MaxPageCount));

    if (FFontEmbedding && FStorage->StreamExists(FontStreamName)) {
      try {
        TMemoryStream fonts;
        FStorage->ReadStream(FontStreamName, fonts);
        fonts.SetPosition(0);
        LoadFontCache(fonts);
      } catch (const std::exception&) {
        // An unreadable cache only costs the glyphs being made again from the fonts.
      }
    }

    for (int i = 1; i <= count; ++i) {
      if (count > 1) DoProgress(ptLoad, i, count, static_cast<float>(i - 1) / count);
      auto page = std::make_unique<TdtpPage>();
      page->SetIsLoaded(true);
      if (FStoreThumbnails) LoadThumbnail(*page, *FStorage, i);
      LoadStoredPageName(*page, *FStorage, i);
      TdtpPage* p = page.get();
      PageAdd(std::move(page));
      // Its content is read when it first becomes current.
      p->SetIsLoaded(false);
    }

    if (count > 0) SetCurrentPageIndex(0);
    SetModified(false);
    if (count > 1) DoProgress(ptLoad, count, count, 1.0f);
  }
  Invalidate();
}

void TdtpDocument::LoadPage(int index) {
  TDocumentIOLock lock;
  TRestore loading(FIsLoading, true);
  TdtpPage* page = GetPages(index);
  if (!FStorage || !page || page->Unreadable()) return;
  page->SetIsLoaded(true);
  const TCursor oldCursor = ScreenCursor();
  ChangeCursor(crAppStart);
  TScopeExit cursorBack([this, oldCursor] { ChangeCursor(oldCursor); });

  const std::string name = PageStreamName(index + 1);
  const int64_t size = FStorage->StreamSize(name);
  // Reading a stored page is no edit: nothing is recorded, and the page stays unchanged
  // so that a save does not rewrite it.
  TUndoDisabled disabled(*this);
  std::string failure;
  {
    TPageReadNotes notes;
    try {
      // Straight from the container into the parser's buffer, which it parses in place:
      // the pictures' text is decoded from there into their resources, one copy of each
      // byte.
      // Every save writes a page's root element at least: an empty stream is damage.
      if (size == 0) throw EDocumentError("Its stored stream is empty");
      auto xml = CreateXmlDocument("");
      const char* text = nullptr;
      xml->LoadFromBuffer(static_cast<size_t>(size), [&](char* buffer) {
        FStorage->ReadStreamBytes(name, buffer, size);
        text = buffer;
      });
      // The pictures' text stays in the stream: their bytes can be read from there again.
      notes.PageText = std::string_view(text, text ? size_t(size) : 0);
      notes.Storage = FStorage.get();
      notes.StreamId = FStorage->StreamId(name);
      page->ReadShapeXml(xml->Root());
      // A page without a shape it holds is not the page stored: saved so, it would
      // lose the shape for good.
      if (notes.DroppedShapes > 0)
        failure = (notes.DroppedShapes == 1 ? "a shape of it cannot be read: "
                                            : std::to_string(notes.DroppedShapes) + " shapes of it cannot be read: ") +
                  notes.DroppedReason;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    page->DamagedPictures = failure.empty() ? notes.DamagedPictures : 0;
    page->DamageReason = failure.empty() ? notes.DamageReason : std::string();
  }
  if (!failure.empty()) {
    // Nothing half read stays: the page shows empty, and keeps its stored stream.
    page->DeleteShapes();
    page->SetIsLoaded(false);
    page->SetReadFailure(failure);
  } else if (OnPageRead) {
    OnPageRead(this, page);
  }
  disabled.Close();
  page->SetModified(false);
  if ((page->Unreadable() || page->DamagedPictures > 0) && OnPageTrouble) OnPageTrouble(this, page);
}

std::vector<int> TdtpDocument::LostPages() {
  std::vector<int> lost;
  if (!FStorage) return lost;
  TDocumentIOLock lock;
  for (int i = 0; i < PageCount(); ++i) {
    const TdtpPage* page = GetPages(i);
    if (page->IsLoaded() || page->HeldPageStream) continue;
    // A page that did not read and moved without its stream took nothing along.
    const std::string name = PageStreamName(i + 1);
    if (FStorage->StreamExists(name) ? !FStorage->StreamReadable(name) : page->Unreadable()) lost.push_back(i);
  }
  return lost;
}

namespace {

std::string PageList(const std::vector<int>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

}  // namespace

EPagesLost::EPagesLost(std::vector<int> pageNumbers, const std::string& fileName)
    : EDocumentError((pageNumbers.size() == 1 ? "Page " : "Pages ") + PageList(pageNumbers) + " of \"" + fileName +
                     "\" can no longer be read: the file was changed by another program before " +
                     (pageNumbers.size() == 1 ? "it was" : "they were") + " read, and a save cannot keep " +
                     (pageNumbers.size() == 1 ? "it" : "them")),
      PageNumbers(std::move(pageNumbers)), FileName(fileName) {}

namespace {

// The pictures' links in a stored page's XML: each "Filename" of an "Image" element,
// with the class of the element holding that image (the shape or the mask). Elements
// are followed by their tags alone; the text between them, the pictures' Base64 above
// all, holds no '<' and is passed over as fast as memory is read.
std::vector<TStoredPictureLink> StoredPictureLinksIn(std::string_view bytes) {
  constexpr size_t MaxDepth = 256;
  struct TLevel {
    std::string_view Name, ClassName;
  };
  std::vector<TLevel> open;
  std::vector<TStoredPictureLink> links;
  const auto textAt = [&](size_t at) { return bytes.substr(at, std::min(bytes.find('<', at), bytes.size()) - at); };
  for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at)) {
    const size_t close = bytes.find('>', at);
    if (close == std::string_view::npos) break;
    const std::string_view tag = bytes.substr(at + 1, close - at - 1);
    at = close + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      if (!open.empty()) open.pop_back();
      continue;
    }
    const bool empty = tag.back() == '/';
    const std::string_view name = tag.substr(0, std::min(tag.find_first_of(" \t\r\n/"), tag.size()));
    if (name == "ClassName" && !open.empty() && !empty) open.back().ClassName = textAt(at);
    else if (name == "Filename" && !empty && open.size() >= 2 && open.back().Name == "Image") {
      const std::string_view text = textAt(at);
      if (!text.empty()) links.push_back({std::string(open[open.size() - 2].ClassName), XmlTextUnescaped(text)});
    }
    if (empty) continue;
    if (open.size() == MaxDepth) break;
    open.push_back({name, {}});
  }
  return links;
}

}  // namespace

const std::vector<TStoredPictureLink>& TdtpDocument::StoredPictureLinks(int index) {
  static const std::vector<TStoredPictureLink> None;
  TdtpPage* page = GetPages(index);
  if (!page || page->IsLoaded()) return None;
  if (page->StoredPictureLinks) return *page->StoredPictureLinks;
  std::vector<TStoredPictureLink> links;
  const std::string stream = PageStreamName(index + 1);
  try {
    TDocumentIOLock lock;
    if (FStorage && FStorage->StreamExists(stream))
      FStorage->VisitStreamBytes(stream, [&](std::string_view bytes) { links = StoredPictureLinksIn(bytes); });
  } catch (const std::exception&) {
    // A stream that cannot be read links nothing; reading the page reports it.
  }
  page->StoredPictureLinks = std::move(links);
  return *page->StoredPictureLinks;
}

// ---- saving ------------------------------------------------------------------------------

void TdtpDocument::SaveToFile(const std::string& fileName) {
  CheckNotWorking();
  TWorkingBracket working(*this, crHourGlass);
  TDocumentIOLock lock;
  SaveToArchive();
  FStorage->SaveToFile(fileName);
}

void TdtpDocument::SaveToStream(TStream& stream) {
  CheckNotWorking();
  TWorkingBracket working(*this, crHourGlass);
  TDocumentIOLock lock;
  SaveToArchive();
  FStorage->SaveToStream(stream);
}

void TdtpDocument::SaveToArchive() { SaveArchive(nullptr); }

std::vector<TsdMadeStream> TdtpDocument::SaveToArchiveMade() {
  std::vector<TsdMadeStream> made;
  SaveArchive(&made);
  return made;
}

void TdtpDocument::SaveArchive(std::vector<TsdMadeStream>* made) {
  TDocumentIOLock lock;
  // The pages' XML reads their pictures' bytes only as it is written.
  TKeepResourceBytes keep;
  if (!FStorage) throw EDocumentError("Archive does not exist");
  // A page that cannot be read is never written as anything else: the save stops
  // before it writes a byte.
  if (const std::vector<int> lost = LostPages(); !lost.empty()) {
    std::vector<int> numbers;
    for (int i : lost) numbers.push_back(i + 1);
    throw EPagesLost(std::move(numbers), FStorage->Filename());
  }
  SaveIndex();
  const int count = PageCount();
  // The XML of every page to write is made first, each picture in it only a marker for
  // its bytes: small, and with it the size the save comes to is known before a page is
  // written. Each is then written straight into the storage, its pictures encoded into
  // it as the writer reaches them.
  std::vector<std::shared_ptr<TNativeXml>> pages(static_cast<size_t>(count));
  std::vector<std::pair<std::string, int64_t>> sizes;
  for (int i = 0; i < count; ++i) {
    TdtpPage* page = GetPages(i);
    const std::string name = PageStreamName(i + 1);
    // A page that did not read keeps its stored stream as it is, or writes the one it
    // took along when it moved.
    if (page->Unreadable()) {
      if (page->HeldPageStream) sizes.emplace_back(name, int64_t(page->HeldPageStream->size()));
      continue;
    }
    // A page read whose stored stream is no longer there to copy is written from what
    // it holds.
    const bool stored = FStorage->StreamExists(name);
    const bool storedLost = stored && page->IsLoaded() && !FStorage->StreamReadable(name);
    if (!page->Modified() && !page->StoredFormOutdated() && !FFullSave && stored && !storedLost) continue;
    // A page never read is read first; one whose stream is missing has nothing to
    // read and is stored as the empty page it shows, rather than failing the save.
    if (!page->IsLoaded() && !stored) page->SetIsLoaded(true);
    page->CheckLoaded();
    if (page->Unreadable()) continue;
    auto xml = CreateXmlDocument("PageK");
    xml->DeferBuffers();
    TXmlNode root = xml->Root();
    root.SetAttribute("Index", std::to_string(i + 1));
    page->WriteShapeXml(root);
    sizes.emplace_back(name, xml->SavedSize());
    if (FStoreThumbnails) sizes.emplace_back(ThumbStreamName(i + 1), ThumbnailStreamSize());
    pages[static_cast<size_t>(i)] = std::move(xml);
  }
  if (!sizes.empty() || FSaveSizeLimit < TsdStorage::MaxStorageSize) {
    const int64_t total = FStorage->SavedSizeWith(sizes);
    if (total > FSaveSizeLimit)
      throw EStorageTooLarge("The document needs " + std::to_string(total) + " bytes, more than a storage file holds",
                             total);
  }
  // The page counter runs once, over the pages as they are written.
  for (int i = 0; i < count; ++i) {
    TdtpPage* page = GetPages(i);
    if (auto& xml = pages[static_cast<size_t>(i)]; xml && made) {
      // Made as the file is written. Its stored form is the new one once the storage
      // holds it; one the storage could not keep is written again by the next save,
      // edited or not.
      // Each page is counted as the file reaches it.
      made->push_back({PageStreamName(i + 1), xml->SavedSize(),
                       [this, xml, i, count](TStream& out) {
                         DoProgress(ptSave, i + 1, count, (i + 0.5f) / count);
                         xml->SaveToStream(out);
                       },
                       [page](bool held) { page->SetStoredFormOutdated(!held); }});
      xml.reset();
      if (FStoreThumbnails) SaveThumbnail(*page, *FStorage, i + 1);
    } else if (xml) {
      DoProgress(ptSave, i + 1, count, (i + 0.2f) / count);
      FStorage->WriteStreamWith(PageStreamName(i + 1), [&](TStream& out) { xml->SaveToStream(out); });
      xml.reset();
      DoProgress(ptSave, i + 1, count, (i + 0.6f) / count);
      DoProgress(ptSave, i + 1, count, (i + 0.7f) / count);
      page->SetStoredFormOutdated(false);
      if (FStoreThumbnails) SaveThumbnail(*page, *FStorage, i + 1);
    } else if (page->Unreadable() && page->HeldPageStream) {
      TStringStream held(*std::exchange(page->HeldPageStream, std::nullopt));
      FStorage->WriteStream(PageStreamName(i + 1), held);
      if (std::optional<std::string> thumb = std::exchange(page->HeldThumbStream, std::nullopt)) {
        TStringStream bytes(*thumb);
        FStorage->WriteStream(ThumbStreamName(i + 1), bytes);
      } else {
        FStorage->DeleteStream(ThumbStreamName(i + 1));
      }
    } else {
      // A stored thumbnail that can no longer be copied is drawn again, or goes.
      const std::string thumb = ThumbStreamName(i + 1);
      if (FStorage->StreamExists(thumb) && !FStorage->StreamReadable(thumb)) {
        if (page->IsLoaded() && FStoreThumbnails) SaveThumbnail(*page, *FStorage, i + 1);
        else FStorage->DeleteStream(thumb);
      }
    }
    // A long save must not keep every decoded image of the document in memory.
    TouchResources();
  }
  DoProgress(ptSave, count, count, 1.0f);
}

int64_t TdtpDocument::ThumbnailStreamSize() const {
  // A 24-bit Windows bitmap: the two headers, then rows padded to four bytes.
  const int64_t row = (int64_t(std::max(FThumbnailWidth, 0)) * 3 + 3) / 4 * 4;
  return 54 + row * std::max(FThumbnailHeight, 0);
}

void TdtpDocument::SaveIndex() {
  TDocumentIOLock lock;
  if (!FStorage) return;
  auto xml = CreateXmlDocument("Document");
  WriteDocumentXml(xml->Root());
  TMemoryStream index;
  xml->SaveToStream(index);
  index.SetPosition(0);
  FStorage->WriteStream(IndexStreamName, index);
  if (!FFontEmbedding) {
    FStorage->DeleteStream(FontStreamName);
  } else {
    TMemoryStream fonts;
    SaveFontCache(fonts);
    fonts.SetPosition(0);
    FStorage->WriteStream(FontStreamName, fonts);
  }
}

// ---- the settings of "Index.xml" -----------------------------------------------------------

// Bytes that no longer decode count as a picture: written back, the user's file keeps
// them rather than losing the background on the next save.
bool TdtpDocument::DefaultBackgroundHasPicture() {
  if (FDefaultBackground->IsEmpty()) return false;
  try {
    return static_cast<bool>(FDefaultBackground->Bitmap());
  } catch (const Exception&) {
    return true;
  }
}

// Older files hold the background as a packed 32-bit bitmap ("SourceSize" beside the
// buffer); newer ones as an image resource. A damaged older picture leaves the document
// without a default background instead of failing the whole load.
void TdtpDocument::ReadDefaultBackground(TXmlNode node) {
  FDefaultBackground->Clear();
  if (!node) return;
  if (!node.NodeByName("SourceSize")) {
    FDefaultBackground->ReadResourceXml(node);
    return;
  }
  std::unique_ptr<TBitmap32> bitmap;
  try {
    if (!ReadXmlBitmap32(node.Parent(), node.Name(), bitmap)) return;
  } catch (const Exception&) {
    return;
  }
  FDefaultBackground->SetBitmap(bitmap.get());
}

using TDocumentRow = TPropertyRow<TdtpDocument>;
using TDocumentRows = TPropertyRows<TdtpDocument>;

namespace {

// A Windows colour, written resolved to RGB.
template <auto Member>
TDocumentRow DocumentColourRow(const char* name, uint32_t xmlDefault) {
  TDocumentRow row = TDocumentRows::Field<Member>(name, pkColour, xmlDefault);
  row.WriteXml = [](const TDocumentRow& r, const TdtpDocument& d, TXmlNode node) {
    node.WriteColor(r.Name, ColorToRGB(static_cast<TColor>(static_cast<int64_t>(r.Get(d)))));
  };
  return row;
}

// An ordinal up to last: a value outside it reads the default.
template <auto Member, auto Last>
TDocumentRow OrdinalRow(const char* name, uint32_t xmlDefault) {
  TDocumentRow row = TDocumentRows::Field<Member>(name, pkEnum, xmlDefault);
  row.ReadXml = [](const TDocumentRow& r, TdtpDocument& d, TXmlNode node) {
    const auto def = static_cast<decltype(Last)>(static_cast<int>(r.XmlDefault));
    r.Store(d, static_cast<TPropertyValue>(static_cast<int>(ReadOrdinal(node, r.Name, Last, def))));
  };
  return row;
}

}  // namespace

const TPropertyTable<TdtpDocument>& TdtpDocument::SettingsProperties() {
  using R = TDocumentRows;
  using D = TdtpDocument;
  static const TDocumentRow rows[] = {
      // Both handle colours are written as they are, not resolved.
      R::Field<&D::FHandleColor>("HandleColor", pkColour, 0),
      R::Field<&D::FHandleEdgeColor>("HandleEdgeColor", pkColour, 0),
      OrdinalRow<&D::FHotZoneScrolling, hzsWhenMouseDown>("HotZoneScrolling", hzsNoScroll),
      OrdinalRow<&D::FQuality, dtpsfMitchell>("StretchFilter", dtpsfNeARest),
      R::Field<&D::FReadOnly>("ReadOnly", pkBool, 0),
      R::Field<&D::FRenderDpm>("RenderDpm", pkFloat, Dpm150),
      R::Field<&D::FScreenDpm>("ScreenDpm", pkFloat, Dpm150),
      R::Field<&D::FStoreThumbnails>("StoreThumbnails", pkBool, 0),
      R::Field<&D::FStoreCache>("StoreCache", pkBool, 0),
      R::Field<&D::FShowMargins>("ShowMargins", pkBool, 0),
      R::Field<&D::FSnapToGrid>("SnapToGrid", pkBool, 0),
      R::Field<&D::FStepAngle>("StepAngle", pkFloat, 0),
      OrdinalRow<&D::FViewStyle, vsNormal>("ViewStyle", vsPrintLayout),
      R::Field<&D::FDefaultPageWidth>("DefaultPageWidth", pkMm, 210),
      R::Field<&D::FDefaultPageHeight>("DefaultPageHeight", pkMm, 297),
      R::Field<&D::FDefaultMarginLeft>("DefaultMarginLeft", pkMm, 10),
      R::Field<&D::FDefaultMarginTop>("DefaultMarginTop", pkMm, 10),
      R::Field<&D::FDefaultMarginRight>("DefaultMarginRight", pkMm, 10),
      R::Field<&D::FDefaultMarginBottom>("DefaultMarginBottom", pkMm, 10),
      R::Field<&D::FDefaultGridSize>("DefaultGridSize", pkMm, 5),
      DocumentColourRow<&D::FDefaultGridColor>("DefaultGridColor", 0xFFFFC0),
      DocumentColourRow<&D::FDefaultPageColor>("DefaultPageColor", 0xFFFFFF),
      // A picture: written only when there is one, in either of its stored forms.
      [] {
        TDocumentRow row{"DefaultBgrImage", pkInt, [](const D&) { return TPropertyValue(0); },
                         [](D&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TDocumentRow& r, D& d, TXmlNode node) { d.ReadDefaultBackground(node.NodeByName(r.Name)); };
        row.WriteXml = [](const TDocumentRow& r, const D& doc, TXmlNode node) {
          D& d = const_cast<D&>(doc);  // asking whether the picture decodes may decode it
          if (d.DefaultBackgroundHasPicture()) d.FDefaultBackground->WriteResourceXml(node.NodeFindOrCreate(r.Name));
        };
        return row;
      }(),
      R::Field<&D::FDefaultBackgroundTiled>("DefaultBgrTiled", pkBool, 0),
      R::Field<&D::FThumbnailWidth>("ThumbnailWidth", pkInt, 80),
      R::Field<&D::FThumbnailHeight>("ThumbnailHeight", pkInt, 60),
      R::Field<&D::FFontEmbedding>("FontEmbedding", pkBool, 0),
      // Texts.
      [] {
        TDocumentRow row{"CreatedWithVersion", pkInt, [](const D&) { return TPropertyValue(0); },
                         [](D&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TDocumentRow& r, D& d, TXmlNode node) { d.FCreatedWithVersion = node.ReadString(r.Name, "2"); };
        row.WriteXml = [](const TDocumentRow& r, const D& d, TXmlNode node) { node.WriteString(r.Name, d.FCreatedWithVersion); };
        return row;
      }(),
      [] {
        TDocumentRow row{"ModifiedWithVersion", pkInt, [](const D&) { return TPropertyValue(0); },
                         [](D&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TDocumentRow& r, D& d, TXmlNode node) { d.FModifiedWithVersion = node.ReadString(r.Name, "2"); };
        row.WriteXml = [](const TDocumentRow& r, const D& d, TXmlNode node) { node.WriteString(r.Name, d.FModifiedWithVersion); };
        return row;
      }(),
      DocumentColourRow<&D::FGuideColor>("GuideColor", 255),
      R::Field<&D::FGuidesToFront>("GuidesToFront", pkBool, 1),
      R::Field<&D::FGuidesVisible>("GuidesVisible", pkBool, 1),
      R::Field<&D::FSnapToGuides>("SnapToGuides", pkBool, 0),
      R::Field<&D::FShowPageShadow>("ShowPageShadow", pkBool, 1),
      // A 32-bit colour with its alpha, not a Windows colour: written as a Windows colour,
      // opaque black would read back as a system colour. Older files hold it as an RGB
      // value without alpha; it was shown opaque.
      [] {
        TDocumentRow row = R::Field<&D::FPageShadowColor>("PageShadowColor", pkColour, 0xFF000000);
        row.ReadXml = [](const TDocumentRow& r, D& d, TXmlNode node) {
          d.FPageShadowColor = node.ReadColor(r.Name, PropertyColourBits(r.XmlDefault));
          if ((d.FPageShadowColor & 0xFF000000) == 0) d.FPageShadowColor |= 0xFF000000;
        };
        return row;
      }(),
      R::Field<&D::FUseDocumentBoard>("UseDocumentBoard", pkBool, 0),
  };
  static const TPropertyTable<TdtpDocument> table{"TdtpDocument", nullptr, rows};
  return table;
}

void TdtpDocument::WriteDocumentXml(TXmlNode root) {
  if (!root) return;
  WriteTableXml(SettingsProperties(), *this, root);
  if (OnSaveAdditionalInfo) OnSaveAdditionalInfo(this, root);
}

void TdtpDocument::ReadDocumentXml(TXmlNode root) {
  if (!root) return;
  ReadTableXml(SettingsProperties(), *this, root);
  if (OnLoadAdditionalInfo) OnLoadAdditionalInfo(this, root);
}

}  // namespace orv
