#include "engine/shape_blob.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace {

void AppendInt32(std::string& out, int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

void AppendSized(std::string& out, const void* data, size_t size) {
  AppendInt32(out, static_cast<int32_t>(size));
  out.append(static_cast<const char*>(data), size);
}

// Reads outside bytes: every count and length is checked against what is left.
class BlobReader {
public:
  explicit BlobReader(const std::string& data) : FData(data) {}
  int32_t Int32() {
    Need(4);
    int32_t v;
    std::memcpy(&v, FData.data() + FPos, 4);
    FPos += 4;
    return v;
  }
  std::string Sized() {
    const int32_t count = Int32();
    if (count < 0) throw EReadError("Stream read error");
    Need(static_cast<size_t>(count));
    std::string s = FData.substr(FPos, static_cast<size_t>(count));
    FPos += static_cast<size_t>(count);
    return s;
  }
  size_t Left() const { return FData.size() - FPos; }

private:
  void Need(size_t n) const {
    if (n > Left()) throw EReadError("Stream read error");
  }
  const std::string& FData;
  size_t FPos = 0;
};

// Points every "ArchiveName" under node that names a key of renames at its new name.
// The tree is walked with a list of its own, not by recursion: a pasted blob may nest
// its elements deeper than the stack goes.
void RenameArchiveReferences(TXmlNode node, const std::unordered_map<std::string, std::string>& renames) {
  std::vector<TXmlNode> pending = node.Children();
  while (!pending.empty()) {
    TXmlNode child = pending.back();
    pending.pop_back();
    if (child.Name() == "ArchiveName") {
      if (const auto to = renames.find(child.ValueAsString()); to != renames.end()) {
        child.SetValueAsString(to->second);
        continue;
      }
    }
    const std::vector<TXmlNode> children = child.Children();
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace

std::string WriteArchiveBlob(TsdStorage* storage, const std::vector<std::string>& names, const TNativeXml& xml) {
  std::string out;
  if (!storage) {
    AppendInt32(out, 0);
  } else {
    AppendInt32(out, static_cast<int32_t>(names.size()));
    for (const auto& name : names) {
      AppendSized(out, name.data(), name.size());
      TMemoryStream data;
      if (storage->StreamExists(name)) storage->ReadStream(name, data);
      AppendSized(out, data.Memory(), static_cast<size_t>(data.Size()));
    }
  }
  const std::string text = xml.WriteToString();
  AppendSized(out, text.data(), text.size());
  return out;
}

std::string EncodeArchiveBlob(const std::vector<std::pair<std::string, std::string>>& streams, const std::string& xmlText) {
  std::string out;
  AppendInt32(out, static_cast<int32_t>(streams.size()));
  for (const auto& [name, bytes] : streams) {
    AppendSized(out, name.data(), name.size());
    AppendSized(out, bytes.data(), bytes.size());
  }
  AppendSized(out, xmlText.data(), xmlText.size());
  return out;
}

TArchiveBlob ReadArchiveBlob(const std::string& blob) {
  TArchiveBlob parts;
  if (blob.empty()) return parts;
  BlobReader r(blob);
  const int32_t count = r.Int32();
  // Each entry takes at least its two sizes, so a count past that is forged.
  if (count < 0 || static_cast<size_t>(count) > r.Left() / 8) throw EReadError("Stream read error");
  parts.Streams.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    std::string name = r.Sized();
    std::string data = r.Sized();
    parts.Streams.emplace_back(std::move(name), std::move(data));
  }
  const std::string text = r.Sized();
  parts.Xml = CreateXmlDocument("blob");
  parts.Xml->ReadFromString(text);
  return parts;
}

void StoreArchiveStreams(TsdStorage& storage, TArchiveBlob& blob) {
  // The names the storage holds, once; then every stream of the blob checked against
  // them and against those the blob brought before it, and all written in one go.
  std::unordered_set<std::u32string> taken;
  for (int i = 0, n = storage.StreamCount(); i < n; ++i) taken.insert(TsdStorage::StreamNameKey(storage.StreamNames(i)));
  std::unordered_set<std::u32string> brought;
  std::unordered_map<std::string, std::string> renames;
  std::vector<std::pair<std::string, std::string>> writes;
  for (auto& [name, data] : blob.Streams) {
    if (data.empty() || !TsdStorage::IsTempStreamName(name)) continue;
    // A name the blob gives twice is one stream: the first bytes stand.
    if (!brought.insert(TsdStorage::StreamNameKey(name)).second) continue;
    std::string target = name;
    if (taken.count(TsdStorage::StreamNameKey(name))) {
      // Taken also by the same bytes (a paste into its own document): a fresh name.
      const size_t dot = name.rfind('.');
      const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
      do target = storage.RandomTempStreamName(ext);
      while (taken.count(TsdStorage::StreamNameKey(target)) || brought.count(TsdStorage::StreamNameKey(target)));
      renames.emplace(name, target);
    }
    taken.insert(TsdStorage::StreamNameKey(target));
    writes.emplace_back(std::move(target), std::move(data));
  }
  if (blob.Xml && !renames.empty()) RenameArchiveReferences(blob.Xml->Root(), renames);
  storage.WriteStreams(writes);
}

}  // namespace orv
