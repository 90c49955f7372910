/*
 * Reads and writes the IPTC keywords of a picture, and reads its whole IPTC list, its EXIF
 * orientation and what the index needs, through exiv2. The list and orientation readers that take
 * a path load the file and pass its bytes to their byte versions, which share ReadFrom. The
 * keyword reader and writer open the file itself through Open. Both routes run QuietExiv2 before
 * exiv2 sees a picture, and both report failure as EImageError, while the index reader answers
 * damaged data with an empty result.
 */
#include "platform/imaging/iptc.h"

#include <cstring>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "platform/imaging/image_format.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

const char* const KeywordsKey = "Iptc.Application2.Keywords";
const char* const CharsetKey = "Iptc.Envelope.CharacterSet";
const char* const Utf8Charset = "\x1B%G";  // ISO 2022 escape for UTF-8

// Once, before any reading: pictures are read on several threads at once (the index
// reads files on the row workers), and the XMP parser registers the namespaces a packet
// names, which is safe across threads only under a lock given at its initialisation.
void QuietExiv2() {
  // call_once makes other threads wait until the first has finished, so none can parse before the
  // lock is installed.
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // Static, because exiv2 keeps the pointer and locks through it long after this call has
    // returned.
    static std::mutex xmpLock;
    Exiv2::XmpParser::initialize(
        [](void* data, bool lock) {
          auto* m = static_cast<std::mutex*>(data);
          if (lock) m->lock();
          else m->unlock();
        },
        &xmpLock);
  });
}

// exiv2 0.27 hands images out in its own owning pointer; auto keeps us off its
// deprecated name.
auto Open(const std::string& path) {
  QuietExiv2();
  try {
    auto image = Exiv2::ImageFactory::open(path);
    if (!image.get()) throw EImageError("Cannot read the keywords of \"" + path + "\"");
    // Opening only recognises the format; the metadata containers stay empty until this call. The
    // writer depends on it too, as it edits what was read and writes that back.
    image->readMetadata();
    return image;
  } catch (const Exiv2::AnyError& e) {
    throw EImageError("Cannot read the keywords of \"" + path + "\": " + e.what());
  }
}

// Bytes a writer called text, made valid UTF-8 (a stray byte becomes U+FFFD).
std::string ValidUtf8(const std::string& bytes) { return Utf16ToUtf8(Utf8ToUtf16(bytes)); }

// The size test comes before memcmp, so a buffer of under four bytes is not read past its end.
bool KeywordContent(const uint8_t* data, size_t size) {
  const TImageFormat format = SniffImageFormat(data, size).Format;
  return format == ifJpeg || format == ifTiff || (size >= 4 && std::memcmp(data, "8BPS", 4) == 0);
}

// Opens bytes for one of the readers below; exiv2's own errors, and the standard ones
// it raises on some damaged files, become EImageError.
template <class Read>
auto ReadFrom(const uint8_t* data, size_t size, const char* what, Read read) {
  QuietExiv2();
  if (!data || size == 0) throw EImageError(std::string("Cannot read the ") + what + " of an empty picture");
  try {
    auto image = Exiv2::ImageFactory::open(data, long(size));
    if (!image.get()) throw EImageError(std::string("Cannot read the ") + what + " of the picture");
    image->readMetadata();
    // The reader runs inside the try block because exiv2 can also raise while values are
    // converted. Its result must own its data, since the image is destroyed on return.
    return read(*image);
  } catch (const Exiv2::AnyError& e) {
    throw EImageError(std::string("Cannot read the ") + what + " of the picture: " + e.what());
  } catch (const EImageError&) {
    // This error already has its full message; passing it on here keeps the handler below from
    // wrapping it again.
    throw;
  } catch (const std::exception& e) {
    throw EImageError(std::string("Cannot read the ") + what + " of the picture: " + e.what());
  }
}

std::vector<TIptcEntry> IptcList(Exiv2::Image& image) {
  std::vector<TIptcEntry> list;
  for (const auto& datum : image.iptcData())
    list.push_back({int(datum.record()), int(datum.tag()), ValidUtf8(datum.toString())});
  return list;
}

int Orientation(Exiv2::Image& image) {
  const Exiv2::ExifData& exif = image.exifData();
  const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  // A tag that is present but holds no value is treated as absent, as toLong(0) needs a first
  // value.
  if (it == exif.end() || it->count() < 1) return 1;
  const long value = it->toLong(0);
  return value >= 1 && value <= 8 ? int(value) : 1;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  TMemoryStream stream;
  try {
    stream.LoadFromFile(path);
  } catch (const Exception& e) {
    throw EImageError("Cannot read \"" + path + "\": " + e.what());
  }
  const auto* p = static_cast<const uint8_t*>(stream.Memory());
  // Pointers cannot become uint8_t elements, so the braces choose the vector's range constructor,
  // which copies the bytes before the stream is destroyed.
  return {p, p + stream.Size()};
}

}  // namespace

std::vector<TIptcEntry> ReadIptcList(const uint8_t* data, size_t size) {
  return ReadFrom(data, size, "IPTC data", IptcList);
}

// An empty file gives an empty vector, which ReadFrom turns into its "empty picture" error.
std::vector<TIptcEntry> ReadIptcList(const std::string& path) {
  const std::vector<uint8_t> bytes = FileBytes(path);
  return ReadIptcList(bytes.data(), bytes.size());
}

int ReadExifOrientation(const uint8_t* data, size_t size) { return ReadFrom(data, size, "orientation", Orientation); }

int ReadExifOrientation(const std::string& path) {
  const std::vector<uint8_t> bytes = FileBytes(path);
  return ReadExifOrientation(bytes.data(), bytes.size());
}

TIndexMetadata ReadIndexMetadata(const uint8_t* data, size_t size) {
  TIndexMetadata result;
  if (!data || !KeywordContent(data, size)) return result;
  QuietExiv2();
  try {
    auto image = Exiv2::ImageFactory::open(data, long(size));
    if (!image.get()) return result;
    image->readMetadata();
    const Exiv2::IptcKey key(KeywordsKey);
    // Both numbers are compared because IPTC numbers its datasets separately in each record, so a
    // tag alone does not identify one.
    for (const auto& datum : image->iptcData())
      if (datum.tag() == key.tag() && datum.record() == key.record()) result.Keywords += datum.toString();
    const Exiv2::ExifData& exif = image->exifData();
    const auto xp = exif.findKey(Exiv2::ExifKey("Exif.Image.XPKeywords"));
    if (xp != exif.end()) {
      // Sized first, as copy writes size() bytes to the pointer it is given.
      std::vector<Exiv2::byte> bytes(size_t(xp->size()));
      if (!bytes.empty()) xp->copy(bytes.data(), Exiv2::littleEndian);
      std::u16string text;
      // Two bytes make one UTF-16 unit, low byte first: 41 00 42 00 gives "AB". The bound drops an
      // odd last byte, so 41 00 42 gives just "A".
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;  // the tag ends in a NUL
        text.push_back(c);
      }
      result.Keywords += Utf16ToUtf8(text);
    }
    // Run on the joined text, so a character whose bytes are split between two entries comes out
    // whole instead of as two replacement characters.
    result.Keywords = ValidUtf8(result.Keywords);
    Exiv2::ExifThumbC thumb(exif);
    // A picture without a thumbnail gives an empty buffer here.
    result.HasExifThumbnail = thumb.copy().size_ > 0;
  } catch (const Exiv2::AnyError&) {
    // Keywords gathered before the error are dropped too; the caller gets a wholly empty result,
    // not a partial one.
    return {};
  } catch (const std::exception&) {
    // exiv2 raises standard errors too on some damaged files (a length past the end).
    return {};
  }
  return result;
}

// This and the next function each parse all the metadata, so a caller that wants both values
// should call ReadIndexMetadata once.
std::string ReadIndexKeywords(const uint8_t* data, size_t size) { return ReadIndexMetadata(data, size).Keywords; }
bool HasExifThumbnail(const uint8_t* data, size_t size) { return ReadIndexMetadata(data, size).HasExifThumbnail; }

std::vector<std::string> ReadIptcKeywords(const std::string& path) {
  auto image = Open(path);
  std::vector<std::string> keywords;
  const Exiv2::IptcData& iptc = image->iptcData();
  const Exiv2::IptcKey key(KeywordsKey);
  for (const auto& datum : iptc)
    if (datum.tag() == key.tag() && datum.record() == key.record()) keywords.push_back(datum.toString());
  return keywords;
}

void WriteIptcKeywords(const std::string& path, const std::vector<std::string>& keywords) {
  auto image = Open(path);
  try {
    Exiv2::IptcData& iptc = image->iptcData();
    const Exiv2::IptcKey key(KeywordsKey);
    for (auto it = iptc.begin(); it != iptc.end();) {
      // erase returns the entry after the removed one, so the iterator moves on only when nothing
      // was erased; otherwise the second of two adjacent keywords would be skipped.
      if (it->tag() == key.tag() && it->record() == key.record()) it = iptc.erase(it);
      else ++it;
    }
    bool any = false;
    for (const std::string& keyword : keywords) {
      if (keyword.empty()) continue;
      Exiv2::StringValue value(keyword);
      // add appends a further entry with its own copy of the value. Assigning through
      // iptc[KeywordsKey] would overwrite the first keyword each time.
      iptc.add(key, &value);
      any = true;
    }
    // The marker is added only when a keyword was written and the file names no character set, so
    // clearing the keywords adds nothing.
    if (any && iptc.findKey(Exiv2::IptcKey(CharsetKey)) == iptc.end()) iptc[CharsetKey] = std::string(Utf8Charset);
    image->setIptcData(iptc);
    // The file is first touched here; an error before this point leaves it as it was.
    image->writeMetadata();
  } catch (const Exiv2::AnyError& e) {
    throw EImageError("Cannot write the keywords of \"" + path + "\": " + e.what());
  }
}

}  // namespace orv
