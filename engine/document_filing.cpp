// Saving and loading the document container: "Index.xml" with the document settings,
// one "Page%.4d.xml" per page, read when the page first becomes current and rewritten
// only when it changed or was never stored, and the "Fonts.dat" glyph cache.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/resources/resource_thread.h"
#include "engine/io/xml_buffers.h"
#include "engine/io/xml_factory.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/cursors.h"

namespace orv {

namespace {

constexpr const char* IndexStreamName = "Index.xml";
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

void TdtpDocument::LoadFromFile(const std::string& fileName) {
  CheckNotWorking();
  TWorkingBracket working(*this, crHourGlass);
  TDocumentIOLock lock;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw EDocumentError("Cannot find file \"" + fileName + "\"");
  Reset();
  if (FArchiveDirect)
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
  if (!FStorage || !page) return;
  page->SetIsLoaded(true);
  const TCursor oldCursor = ScreenCursor();
  ChangeCursor(crAppStart);
  TScopeExit cursorBack([this, oldCursor] { ChangeCursor(oldCursor); });

  TMemoryStream data;
  FStorage->ReadStream(PageStreamName(index + 1), data);
  if (data.Size() == 0) return;
  auto xml = CreateXmlDocument("");
  data.SetPosition(0);
  xml->LoadFromStream(data);
  // Reading a stored page is no edit: nothing is recorded, and the page stays unchanged
  // so that a save does not rewrite it.
  TUndoDisabled disabled(*this);
  page->ReadShapeXml(xml->Root());
  disabled.Close();
  page->SetModified(false);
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

void TdtpDocument::SaveToArchive() {
  TDocumentIOLock lock;
  if (!FStorage) throw EDocumentError("Archive does not exist");
  SaveIndex();
  const int count = PageCount();
  for (int i = 0; i < count; ++i) {
    TdtpPage* page = GetPages(i);
    const std::string name = PageStreamName(i + 1);
    if (page->Modified() || FFullSave || !FStorage->StreamExists(name)) {
      // A page never read is read first; one whose stream is missing has nothing to
      // read and is stored as the empty page it shows, rather than failing the save.
      if (!page->IsLoaded() && !FStorage->StreamExists(name)) page->SetIsLoaded(true);
      page->CheckLoaded();
      auto xml = CreateXmlDocument("PageK");
      TXmlNode root = xml->Root();
      root.SetAttribute("Index", std::to_string(i + 1));
      page->WriteShapeXml(root);
      DoProgress(ptSave, i + 1, count, (i + 0.2f) / count);
      TMemoryStream data;
      xml->SaveToStream(data);
      DoProgress(ptSave, i + 1, count, (i + 0.6f) / count);
      data.SetPosition(0);
      FStorage->WriteStream(name, data);
      DoProgress(ptSave, i + 1, count, (i + 0.7f) / count);
      if (FStoreThumbnails) SaveThumbnail(*page, *FStorage, i + 1);
    }
    // A long save must not keep every decoded image of the document in memory.
    TouchResources();
  }
  DoProgress(ptSave, count, count, 1.0f);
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

void TdtpDocument::WriteDocumentXml(TXmlNode root) {
  if (!root) return;
  root.WriteHex("HandleColor", FHandleColor, 8);
  root.WriteHex("HandleEdgeColor", FHandleEdgeColor, 8);
  root.WriteInteger("HotZoneScrolling", FHotZoneScrolling);
  root.WriteInteger("StretchFilter", FQuality);
  root.WriteBool("ReadOnly", FReadOnly);
  root.WriteFloat("RenderDpm", FRenderDpm);
  root.WriteFloat("ScreenDpm", FScreenDpm);
  root.WriteBool("StoreThumbnails", FStoreThumbnails);
  root.WriteBool("StoreCache", FStoreCache);
  root.WriteBool("ShowMargins", FShowMargins);
  root.WriteBool("SnapToGrid", FSnapToGrid);
  root.WriteFloat("StepAngle", FStepAngle);
  root.WriteInteger("ViewStyle", FViewStyle);
  root.WriteFloat("DefaultPageWidth", FDefaultPageWidth);
  root.WriteFloat("DefaultPageHeight", FDefaultPageHeight);
  root.WriteFloat("DefaultMarginLeft", FDefaultMarginLeft);
  root.WriteFloat("DefaultMarginTop", FDefaultMarginTop);
  root.WriteFloat("DefaultMarginRight", FDefaultMarginRight);
  root.WriteFloat("DefaultMarginBottom", FDefaultMarginBottom);
  root.WriteFloat("DefaultGridSize", FDefaultGridSize);
  root.WriteColor("DefaultGridColor", ColorToRGB(FDefaultGridColor));
  root.WriteColor("DefaultPageColor", ColorToRGB(FDefaultPageColor));
  if (DefaultBackgroundHasPicture()) FDefaultBackground->WriteResourceXml(root.NodeFindOrCreate("DefaultBgrImage"));
  root.WriteBool("DefaultBgrTiled", FDefaultBackgroundTiled);
  root.WriteInteger("ThumbnailWidth", FThumbnailWidth);
  root.WriteInteger("ThumbnailHeight", FThumbnailHeight);
  root.WriteBool("FontEmbedding", FFontEmbedding);
  root.WriteString("CreatedWithVersion", FCreatedWithVersion);
  root.WriteString("ModifiedWithVersion", FModifiedWithVersion);
  root.WriteColor("GuideColor", ColorToRGB(FGuideColor));
  root.WriteBool("GuidesToFront", FGuidesToFront);
  root.WriteBool("GuidesVisible", FGuidesVisible);
  root.WriteBool("SnapToGuides", FSnapToGuides);
  root.WriteBool("ShowPageShadow", FShowPageShadow);
  // The shadow colour is a 32-bit colour with its alpha, not a Windows colour: written as
  // a Windows colour, opaque black would read back as a system colour.
  root.WriteHex("PageShadowColor", FPageShadowColor, 8);
  root.WriteBool("UseDocumentBoard", FUseDocumentBoard);
  if (OnSaveAdditionalInfo) OnSaveAdditionalInfo(this, root);
}

void TdtpDocument::ReadDocumentXml(TXmlNode root) {
  if (!root) return;
  FHandleColor = static_cast<TColor>(root.ReadColor("HandleColor", 0));
  FHandleEdgeColor = static_cast<TColor>(root.ReadColor("HandleEdgeColor", 0));
  FHotZoneScrolling = ReadOrdinal(root, "HotZoneScrolling", hzsWhenMouseDown, hzsNoScroll);
  FQuality = ReadOrdinal(root, "StretchFilter", dtpsfMitchell, dtpsfNeARest);
  FReadOnly = root.ReadBool("ReadOnly", false);
  FRenderDpm = static_cast<float>(root.ReadFloat("RenderDpm", Dpm150));
  FScreenDpm = static_cast<float>(root.ReadFloat("ScreenDpm", Dpm150));
  FStoreThumbnails = root.ReadBool("StoreThumbnails", false);
  FStoreCache = root.ReadBool("StoreCache", false);
  FShowMargins = root.ReadBool("ShowMargins", false);
  FSnapToGrid = root.ReadBool("SnapToGrid", false);
  FStepAngle = static_cast<float>(root.ReadFloat("StepAngle", 0));
  FViewStyle = ReadOrdinal(root, "ViewStyle", vsNormal, vsPrintLayout);
  FDefaultPageWidth = static_cast<float>(root.ReadFloat("DefaultPageWidth", 210));
  FDefaultPageHeight = static_cast<float>(root.ReadFloat("DefaultPageHeight", 297));
  FDefaultMarginLeft = static_cast<float>(root.ReadFloat("DefaultMarginLeft", 10));
  FDefaultMarginTop = static_cast<float>(root.ReadFloat("DefaultMarginTop", 10));
  FDefaultMarginRight = static_cast<float>(root.ReadFloat("DefaultMarginRight", 10));
  FDefaultMarginBottom = static_cast<float>(root.ReadFloat("DefaultMarginBottom", 10));
  FDefaultGridSize = static_cast<float>(root.ReadFloat("DefaultGridSize", 5));
  FDefaultGridColor = static_cast<TColor>(root.ReadColor("DefaultGridColor", 0xFFFFC0));
  FDefaultPageColor = static_cast<TColor>(root.ReadColor("DefaultPageColor", 0xFFFFFF));
  FFontEmbedding = root.ReadBool("FontEmbedding", false);
  ReadDefaultBackground(root.NodeByName("DefaultBgrImage"));
  FDefaultBackgroundTiled = root.ReadBool("DefaultBgrTiled", false);
  FThumbnailWidth = root.ReadInteger("ThumbnailWidth", 80);
  FThumbnailHeight = root.ReadInteger("ThumbnailHeight", 60);
  FCreatedWithVersion = root.ReadString("CreatedWithVersion", "2");
  FModifiedWithVersion = root.ReadString("ModifiedWithVersion", "2");
  FGuideColor = static_cast<TColor>(root.ReadColor("GuideColor", 255));
  FGuidesToFront = root.ReadBool("GuidesToFront", true);
  FGuidesVisible = root.ReadBool("GuidesVisible", true);
  FSnapToGuides = root.ReadBool("SnapToGuides", false);
  FShowPageShadow = root.ReadBool("ShowPageShadow", true);
  FPageShadowColor = root.ReadColor("PageShadowColor", 0xFF000000);
  // Older files hold the shadow colour as an RGB value without alpha; it was shown opaque.
  if ((FPageShadowColor & 0xFF000000) == 0) FPageShadowColor |= 0xFF000000;
  FUseDocumentBoard = root.ReadBool("UseDocumentBoard", false);
  if (OnLoadAdditionalInfo) OnLoadAdditionalInfo(this, root);
}

}  // namespace orv
