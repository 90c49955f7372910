#include "platform/imaging/iptc.h"

#include <mutex>

#include <exiv2/exiv2.hpp>

#include "platform/imaging/image_format.h"

namespace orv {

namespace {

const char* const KeywordsKey = "Iptc.Application2.Keywords";
const char* const CharsetKey = "Iptc.Envelope.CharacterSet";
const char* const Utf8Charset = "\x1B%G";  // ISO 2022 escape for UTF-8

void QuietExiv2() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// exiv2 0.27 hands images out in its own owning pointer; auto keeps us off its
// deprecated name.
auto Open(const std::string& path) {
  QuietExiv2();
  try {
    auto image = Exiv2::ImageFactory::open(path);
    if (!image.get()) throw EImageError("Cannot read the keywords of \"" + path + "\"");
    image->readMetadata();
    return image;
  } catch (const Exiv2::AnyError& e) {
    throw EImageError("Cannot read the keywords of \"" + path + "\": " + e.what());
  }
}

}  // namespace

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
      if (it->tag() == key.tag() && it->record() == key.record()) it = iptc.erase(it);
      else ++it;
    }
    bool any = false;
    for (const std::string& keyword : keywords) {
      if (keyword.empty()) continue;
      Exiv2::StringValue value(keyword);
      iptc.add(key, &value);
      any = true;
    }
    if (any && iptc.findKey(Exiv2::IptcKey(CharsetKey)) == iptc.end()) iptc[CharsetKey] = std::string(Utf8Charset);
    image->setIptcData(iptc);
    image->writeMetadata();
  } catch (const Exiv2::AnyError& e) {
    throw EImageError("Cannot write the keywords of \"" + path + "\": " + e.what());
  }
}

}  // namespace orv
