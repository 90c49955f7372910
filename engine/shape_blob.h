// The byte string that carries a shape or an effect together with the archived image
// streams it occupies, so that it can leave its document (the clipboard, an undo
// record, an object file) and come back: the number of streams, each a sized name and
// its sized bytes, then the sized XML text. Integers are 32-bit little-endian.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/xml/xml.h"

namespace orv {

class TsdStorage;

// The blob of xml with the streams of storage that names lists (a stream the storage
// lacks travels with no bytes). Without a storage the blob holds no streams.
std::string WriteArchiveBlob(TsdStorage* storage, const std::vector<std::string>& names, const TNativeXml& xml);

// The same layout from streams and an XML text already in hand: what a blob made
// elsewhere (a test's forged input, a seed) must look like to be read back.
std::string EncodeArchiveBlob(const std::vector<std::pair<std::string, std::string>>& streams, const std::string& xmlText);

struct TArchiveBlob {
  std::vector<std::pair<std::string, std::string>> Streams;  // name, bytes
  std::unique_ptr<TNativeXml> Xml;
};

// Takes a blob apart and parses its XML before anything is stored anywhere, so that a
// truncated or forged blob ("Stream read error", or the XML reader's message) changes
// nothing. An empty blob gives no streams and no XML.
TArchiveBlob ReadArchiveBlob(const std::string& blob);

// Writes the image streams of a taken-apart blob into storage. Only scratch image
// streams ("TMP" names) with bytes travel: never the index, a page or a thumbnail. A
// name already taken there gets a fresh one, and the XML's "ArchiveName" elements
// follow it, because an owner removes its streams when it goes and two must never
// share one.
// The bytes move out of blob.Streams into the storage; a name the blob gives twice is
// stored once, with its first bytes.
void StoreArchiveStreams(TsdStorage& storage, TArchiveBlob& blob);

}  // namespace orv
