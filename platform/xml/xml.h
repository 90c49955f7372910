// The XML documents the engine reads and writes: a document of elements whose first
// top-level element is its root (a root may be nameless: "<>" ... "</>"), nodes found by name, typed child values with a default for a missing element,
// and bytes as Base64 text. Text forms are the program's own and locale-free:
// Booleans "true"/"false", floats with up to six significant digits, colours "$"
// and eight hexadecimal digits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color32.h"
#include "platform/rtl/stream.h"

namespace orv {

class TNativeXml;
class TXmlTextOut;

// Bytes handed over piece by piece, in order: calls piece once for each.
using TBytePieces = std::function<void(const std::function<void(const uint8_t* data, size_t count)>& piece)>;

// A handle on an element of a document; cheap to copy, valid while the document lives.
// A null handle (no such element) answers every read with the default and ignores writes.
class TXmlNode {
public:
  TXmlNode() = default;

  bool IsNull() const { return FNode == nullptr; }
  explicit operator bool() const { return FNode != nullptr; }
  friend bool operator==(const TXmlNode& a, const TXmlNode& b) { return a.FNode == b.FNode; }

  std::string Name() const;
  void SetName(const std::string& name);
  // The element's own text (its first text child).
  std::string ValueAsString() const;
  // The same text without a copy; valid until the document changes or goes.
  std::string_view ValueView() const;
  void SetValueAsString(const std::string& value);

  // Child elements only; text and comments are not counted. NodeCount and Nodes each
  // walk the children: a loop over many children takes them from Children, in one walk.
  int NodeCount() const;
  TXmlNode Nodes(int index) const;
  std::vector<TXmlNode> Children() const;
  TXmlNode NodeByName(const std::string& name) const;  // the first child of that name
  TXmlNode NodeFindOrCreate(const std::string& name);
  TXmlNode NodeNew(const std::string& name);           // appended as the last child
  std::vector<TXmlNode> NodesByName(const std::string& name) const;
  void NodeRemove(TXmlNode child);
  void DeleteChildren();  // children and text
  TXmlNode Parent() const;
  // The next element beside this one: of a root, the next top-level element.
  TXmlNode NextSibling() const;
  // A deep copy of source (from any document) appended as the last child.
  TXmlNode NodeAddCopy(const TXmlNode& source);

  std::string AttributeByName(const std::string& name, const std::string& def = "") const;
  bool HasAttribute(const std::string& name) const;
  void SetAttribute(const std::string& name, const std::string& value);

  // Typed values of this element itself.
  bool ValueAsBool(bool def = false) const;
  int32_t ValueAsInteger(int32_t def = 0) const;
  int64_t ValueAsInt64(int64_t def = 0) const;
  double ValueAsFloat(double def = 0) const;
  void SetValueAsBool(bool v);
  void SetValueAsInteger(int64_t v);
  void SetValueAsFloat(double v);

  // Typed values of the first child element of the given name; the default when it is
  // missing or its text does not parse.
  std::string ReadString(const std::string& name, const std::string& def = "") const;
  bool ReadBool(const std::string& name, bool def = false) const;
  int32_t ReadInteger(const std::string& name, int32_t def = 0) const;
  int64_t ReadInt64(const std::string& name, int64_t def = 0) const;
  double ReadFloat(const std::string& name, double def = 0) const;
  uint32_t ReadColor(const std::string& name, uint32_t def = 0) const;  // "$AABBCCDD" or decimal

  // Writes a child element of that name (replacing the first one of that name, if any).
  // Every value is written, also one equal to its default.
  void WriteString(const std::string& name, const std::string& value);
  void WriteBool(const std::string& name, bool value);
  void WriteInteger(const std::string& name, int64_t value);
  void WriteFloat(const std::string& name, double value);
  void WriteColor(const std::string& name, uint32_t value);
  void WriteHex(const std::string& name, uint32_t value, int digits);  // "$" and the digits

  // Bytes as Base64 text in this element's value.
  std::vector<uint8_t> BufferRead() const;  // raises EConvertError on text that is not Base64
  void BufferWrite(const uint8_t* data, size_t count);
  void BufferWrite(const std::vector<uint8_t>& data) { BufferWrite(data.data(), data.size()); }
  // count bytes that pieces hands over. In a document that defers its buffers
  // (TNativeXml::DeferBuffers) no text is made here: the writer encodes the pieces when
  // it reaches this element, straight into its output, so pieces must stay valid (and
  // hand over the same bytes) until the document is written. Elsewhere the text is
  // made at once, as by the other forms.
  void BufferWrite(size_t count, const TBytePieces& pieces);

  // This element and its children as text (no declaration).
  std::string WriteToString() const;

private:
  friend class TNativeXml;
class TXmlTextOut;

// Bytes handed over piece by piece, in order: calls piece once for each.
using TBytePieces = std::function<void(const std::function<void(const uint8_t* data, size_t count)>& piece)>;
  explicit TXmlNode(void* node) : FNode(node) {}
  void* FNode = nullptr;  // pugi::xml_node_struct
};

enum TXmlFormat { xfCompact, xfReadable, xfPreserve };
enum TEolStyle { esLF, esCRLF };

class TNativeXml {
public:
  // An empty rootName makes a nameless root, written "<>" ... "</>".
  explicit TNativeXml(const std::string& rootName = "root");
  ~TNativeXml();
  TNativeXml(const TNativeXml&) = delete;
  TNativeXml& operator=(const TNativeXml&) = delete;

  TXmlNode Root() const;  // the first top-level element
  // Replaces the document by a new one with an empty root of that name.
  void New(const std::string& rootName);

  TXmlFormat XmlFormat = xfReadable;
  TEolStyle EolStyle = esCRLF;
  std::string IndentString = "  ";
  bool WriteDeclaration = true;  // "<?xml version="1.0"?>" before the elements
  // Elements nested deeper than this (a top-level element is level 1) make a parse fail
  // as text that is no XML does; 0 reads any depth. A reader of small, flat files sets
  // it, so that a deep one is refused before anything walks it.
  int MaxDepth = 0;

  // Raises EXmlError "Invalid XML: <reason>" on text that is not well-formed XML or has
  // no element; the document is left empty then. Several top-level elements are read:
  // Root() is the first, and all of them are written back.
  // "<>" ... "</>" is an element named "".
  // The text is read once into a buffer of the document's own and parsed there, so a
  // large document costs one copy of its bytes (values are read in place).
  void LoadFromStream(TStream& stream);
  // The same for size bytes that fill puts into the document's buffer.
  void LoadFromBuffer(size_t size, const std::function<void(char* buffer)>& fill);
  void LoadFromFile(const std::string& fileName);
  void ReadFromString(const std::string& text);
  // Buffers written from now on wait for the writer (see TXmlNode::BufferWrite): a
  // document of many pictures then holds no picture's text at all. Only SaveToStream
  // and SavedSize write such a document; its other writers show placeholders.
  void DeferBuffers();
  void SaveToStream(TStream& stream) const;
  // The number of bytes SaveToStream writes, deferred buffers included, without
  // encoding them.
  int64_t SavedSize() const;
  void SaveToFile(const std::string& fileName) const;
  std::string WriteToString() const;

  struct Impl;  // the document itself; opaque

private:
  // Run after every parse: raises EXmlError and empties the document when it is nested
  // past MaxDepth.
  void CheckDepth();
  // Prints the document into out, its deferred buffers encoded or only counted.
  void Write(TXmlTextOut& out, bool encode) const;

  std::unique_ptr<Impl> FImpl;
};

ORV_DECLARE_EXCEPTION(EXmlError, Exception)

// The text of the root element's first child element called name, from the first bytes
// of a document cut anywhere; nothing when those bytes do not hold that child whole (or
// are no XML). For a value the writer puts near the start, read without the rest.
std::optional<std::string> ChildTextInHead(std::string_view head, const std::string& name);

// An element's text as the writer escapes it (the five named entities), back to its
// characters, for a reader that finds the text in the bytes without parsing them.
std::string XmlTextUnescaped(std::string_view text);

std::string EncodeBase64(const uint8_t* data, size_t count);
// Ignores white space; raises EConvertError on any other character outside the alphabet.
std::vector<uint8_t> DecodeBase64(const std::string& text);

// The length of the Base64 text of count bytes.
constexpr size_t Base64TextSize(size_t count) { return (count + 2) / 3 * 4; }
// The most bytes a text of that length can decode to.
constexpr size_t Base64MaxBytes(size_t textLength) { return textLength / 4 * 3 + 3; }

// DecodeBase64's rules by a table, into memory of the caller's, piece by piece: white
// space (space, tab, CR, LF) is skipped, "=" may be followed only by more "=" and
// white space, bits left over at the end are dropped, and anything else raises
// EConvertError "Invalid Base64 text".
class TBase64Decoder {
public:
  // Decodes from the front of text into out, at most room bytes, and returns how many
  // were written; text keeps what was not read. Stops short of the end of text only
  // when out is full.
  size_t Decode(std::string_view& text, uint8_t* out, size_t room);

private:
  uint32_t FBits = 0;
  int FBitCount = 0;
  bool FPadding = false;
};
// The whole text through TBase64Decoder.
std::vector<uint8_t> DecodeBase64Table(std::string_view text);

// EncodeBase64's text by a table of letter pairs, in pieces: emit gets the text as it
// is made, in runs of up to 64 KiB.
class TBase64Encoder {
public:
  using TEmit = std::function<void(const char* text, size_t length)>;
  void Add(const uint8_t* data, size_t count, const TEmit& emit);
  // The last bytes with their "=", then nothing is held.
  void Finish(const TEmit& emit);

private:
  uint8_t FCarry[2] = {};
  size_t FCarried = 0;
};

}  // namespace orv
