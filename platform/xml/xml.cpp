#include "platform/xml/xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/rtl/numtext.h"

namespace orv {

namespace {

pugi::xml_node N(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
void* P(pugi::xml_node n) { return n.internal_object(); }

pugi::xml_node FirstElement(pugi::xml_node parent, const std::string& name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return c;
  return {};
}

// Element text lives in a pcdata child; CDATA is read as well.
pugi::xml_node TextNode(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) return c;
  return {};
}

}  // namespace

// What a writer puts out, to a stream or only counted. Line ends go out as CR LF; a
// CR LF that is there already (a text's line break, which reading keeps as it is)
// stays one, so that a value reads back as it was written. Text is gathered into
// pieces of 64 KiB, so that a stream gets few, large writes.
class TXmlTextOut {
public:
  TXmlTextOut(TStream* stream, bool crlf) : FStream(stream), FCrlf(crlf) {}

  void Text(const char* p, size_t size) {
    if (!FCrlf) {
      Put(p, size);
      return;
    }
    const char* end = p + size;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      const char* stop = lf ? lf : end;
      if (stop > p) {
        Put(p, size_t(stop - p));
        FAfterCr = stop[-1] == '\r';
      }
      if (!lf) break;
      if (!FAfterCr) Put("\r", 1);
      Put("\n", 1);
      FAfterCr = false;
      p = lf + 1;
    }
  }
  // Text that holds no line end (Base64), as it is.
  void Raw(const char* p, size_t size) {
    if (size == 0) return;
    FAfterCr = false;
    if (size >= kPiece) {
      Flush();
      Emit(p, size);
    } else {
      Put(p, size);
    }
  }
  // Bytes that are only counted here.
  void Skip(int64_t size) {
    if (size > 0) FAfterCr = false;
    FCount += size;
  }
  void Flush() {
    if (!FPending.empty()) Emit(FPending.data(), FPending.size());
    FPending.clear();
  }
  int64_t Count() const { return FCount + int64_t(FPending.size()); }

private:
  static constexpr size_t kPiece = 64 * 1024;
  void Put(const char* p, size_t size) {
    if (FPending.size() + size > kPiece) Flush();
    if (size >= kPiece) {
      Emit(p, size);
      return;
    }
    if (FPending.capacity() < kPiece) FPending.reserve(kPiece);
    FPending.append(p, size);
  }
  void Emit(const char* p, size_t size) {
    if (FStream) FStream->WriteBuffer(p, static_cast<int64_t>(size));
    FCount += int64_t(size);
  }

  TStream* FStream;
  bool FCrlf;
  bool FAfterCr = false;  // the last character put out was a CR (pugixml writes in pieces)
  int64_t FCount = 0;     // bytes emitted
  std::string FPending;
};

namespace {

class StreamWriter : public pugi::xml_writer {
public:
  explicit StreamWriter(TXmlTextOut& out) : FOut(out) {}
  void write(const void* data, size_t size) override { FOut.Text(static_cast<const char*>(data), size); }

private:
  TXmlTextOut& FOut;
};

// ---- nameless elements ---------------------------------------------------
// Some of the program's documents have a root without a name, written "<>" ... "</>".
// pugixml reads no such tag, so the text is read with a placeholder name in those tags
// and written back the same way. The placeholder is a name found nowhere in the text
// (or the document), so it can never be mistaken for one of the document's own.

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename Contains> std::string Placeholder(Contains&& contains) {
  std::string name = "orv-nameless";
  for (int n = 1; contains(name); ++n) name = "orv-nameless-" + std::to_string(n);
  return name;
}

// Where a placeholder went in: text offsets at and after Mapped in the mapped text lie
// Shift bytes further on than in the original.
struct TInsertion {
  size_t Mapped;
  size_t Shift;
};

// Where the name goes in the text's nameless tags ("<>", "</>", "< attributes>"), in
// order; tags inside comments, CDATA, processing instructions and the document type
// are left alone.
std::vector<size_t> NamelessTagOffsets(std::string_view text) {
  std::vector<size_t> offsets;
  const size_t n = text.size();
  auto startsAt = [&](size_t i, const char* s) { return text.compare(i, std::strlen(s), s) == 0; };
  auto past = [&](size_t from, const char* end) {
    const size_t at = text.find(end, from);
    return at == std::string::npos ? n : at + std::strlen(end);
  };
  // Past the '>' that closes a tag, from just after its name: quoted values may hold '>'.
  auto tagEnd = [&](size_t i) {
    while (i < n && text[i] != '>') {
      if (text[i] == '"' || text[i] == '\'') {
        const size_t close = text.find(text[i], i + 1);
        i = close == std::string::npos ? n : close + 1;
      } else {
        ++i;
      }
    }
    return i < n ? i + 1 : n;
  };
  size_t i = text.find('<');
  while (i < n) {
    if (startsAt(i, "<!--")) i = past(i + 4, "-->");
    else if (startsAt(i, "<![CDATA[")) i = past(i + 9, "]]>");
    else if (startsAt(i, "<?")) i = past(i + 2, "?>");
    else if (startsAt(i, "<!")) {
      // The document type, with an internal subset in brackets.
      int depth = 0;
      size_t k = i + 2;
      for (; k < n; ++k) {
        const char c = text[k];
        if (c == '"' || c == '\'') {
          const size_t close = text.find(c, k + 1);
          k = close == std::string::npos ? n - 1 : close;
        } else if (c == '[') ++depth;
        else if (c == ']') --depth;
        else if (c == '>' && depth <= 0) break;
      }
      i = k < n ? k + 1 : n;
    } else if (i + 1 < n && (text[i + 1] == '>' || IsSpace(text[i + 1]))) {
      offsets.push_back(i + 1);
      i = tagEnd(i + 1);
    } else if (i + 1 < n && text[i + 1] == '/') {
      size_t k = i + 2;
      while (k < n && IsSpace(text[k])) ++k;
      if (k < n && text[k] == '>') offsets.push_back(i + 2);
      i = tagEnd(i + 2);
    } else {
      i = tagEnd(i + 1);
    }
    i = i < n ? text.find('<', i) : n;  // text between tags holds no '<'
  }
  return offsets;
}

// The text with name put in at the offsets, and where it went.
std::string InsertName(std::string_view text, const std::string& name, const std::vector<size_t>& offsets,
                       std::vector<TInsertion>& insertions) {
  std::string mapped;
  mapped.reserve(text.size() + offsets.size() * name.size());
  size_t copied = 0;
  for (size_t at : offsets) {
    mapped.append(text.substr(copied, at - copied));
    mapped += name;
    copied = at;
    insertions.push_back({mapped.size(), insertions.empty() ? name.size() : insertions.back().Shift + name.size()});
  }
  mapped.append(text.substr(copied));
  return mapped;
}

size_t OriginalOffset(size_t mappedOffset, const std::vector<TInsertion>& insertions) {
  size_t shift = 0;
  for (const TInsertion& ins : insertions) {
    if (ins.Mapped > mappedOffset) break;
    shift = ins.Shift;
  }
  return mappedOffset >= shift ? mappedOffset - shift : 0;
}

template <typename Visit> void ForEachNode(pugi::xml_node node, Visit&& visit) {
  // Iterative: a deep document must not exhaust the stack.
  pugi::xml_node start = node, n = node;
  while (n) {
    visit(n);
    if (n.first_child()) { n = n.first_child(); continue; }
    while (n != start && !n.next_sibling()) n = n.parent();
    if (n == start) break;
    n = n.next_sibling();
  }
}

bool HasNamelessElement(pugi::xml_node node) {
  bool found = false;
  ForEachNode(node, [&](pugi::xml_node n) { found = found || (n.type() == pugi::node_element && !*n.name()); });
  return found;
}

// node (a document or an element) written by print, with nameless elements as "<>" ...
// "</>" where pugixml would make up a name for them: a copy of it names them with a
// placeholder found nowhere in the document, and the written tags lose it again.
template <typename Print> void WriteNameless(pugi::xml_node node, pugi::xml_writer& writer, Print&& print) {
  if (!HasNamelessElement(node)) {
    print(node, writer);
    return;
  }
  auto contains = [&](const std::string& name) {
    bool found = false;
    ForEachNode(node, [&](pugi::xml_node n) {
      found = found || std::strstr(n.name(), name.c_str()) || std::strstr(n.value(), name.c_str());
      for (pugi::xml_attribute a = n.first_attribute(); a && !found; a = a.next_attribute())
        found = std::strstr(a.name(), name.c_str()) || std::strstr(a.value(), name.c_str());
    });
    return found;
  };
  const std::string name = Placeholder(contains);
  pugi::xml_document copy;
  if (node.type() == pugi::node_document) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) copy.append_copy(c);
  } else {
    copy.append_copy(node);
  }
  ForEachNode(copy, [&](pugi::xml_node n) {
    if (n.type() != pugi::node_element || *n.name()) return;
    n.set_name(name.c_str());
    if (!n.first_child()) n.append_child(pugi::node_pcdata);  // "<></>", never "</>" alone
  });
  struct TCollect : pugi::xml_writer {
    std::string Text;
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
  } collect;
  print(node.type() == pugi::node_document ? pugi::xml_node(copy) : copy.first_child(), collect);
  std::string out;
  out.reserve(collect.Text.size());
  const std::string& t = collect.Text;
  for (size_t i = 0; i < t.size();) {
    const size_t at = t.find(name, i);
    if (at == std::string::npos) {
      out.append(t, i, std::string::npos);
      break;
    }
    out.append(t, i, at - i);  // the '<' or "</" before it stays
    i = at + name.size();
  }
  writer.write(out.data(), out.size());
}

}  // namespace

// ---- node ----------------------------------------------------------------

std::string TXmlNode::Name() const { return FNode ? N(FNode).name() : ""; }
void TXmlNode::SetName(const std::string& name) { if (FNode) N(FNode).set_name(name.c_str()); }

std::string TXmlNode::ValueAsString() const {
  if (!FNode) return {};
  pugi::xml_node t = TextNode(N(FNode));
  return t ? t.value() : "";
}

std::string_view TXmlNode::ValueView() const {
  if (!FNode) return {};
  pugi::xml_node t = TextNode(N(FNode));
  return t ? std::string_view(t.value()) : std::string_view();
}

void TXmlNode::SetValueAsString(const std::string& value) {
  if (!FNode) return;
  pugi::xml_node n = N(FNode);
  pugi::xml_node t = TextNode(n);
  if (value.empty()) { if (t) n.remove_child(t); return; }
  if (!t) t = n.prepend_child(pugi::node_pcdata);
  t.set_value(value.c_str());
}

int TXmlNode::NodeCount() const {
  int count = 0;
  if (FNode) for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling()) count += c.type() == pugi::node_element;
  return count;
}

TXmlNode TXmlNode::Nodes(int index) const {
  if (!FNode || index < 0) return {};
  for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && index-- == 0) return TXmlNode(P(c));
  return {};
}

std::vector<TXmlNode> TXmlNode::Children() const {
  std::vector<TXmlNode> list;
  if (FNode)
    for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) list.push_back(TXmlNode(P(c)));
  return list;
}

TXmlNode TXmlNode::NodeByName(const std::string& name) const {
  if (!FNode) return {};
  pugi::xml_node c = FirstElement(N(FNode), name);
  return c ? TXmlNode(P(c)) : TXmlNode();
}

TXmlNode TXmlNode::NodeFindOrCreate(const std::string& name) {
  TXmlNode n = NodeByName(name);
  return n ? n : NodeNew(name);
}

TXmlNode TXmlNode::NodeNew(const std::string& name) {
  if (!FNode) return {};
  return TXmlNode(P(N(FNode).append_child(name.c_str())));
}

std::vector<TXmlNode> TXmlNode::NodesByName(const std::string& name) const {
  std::vector<TXmlNode> list;
  if (FNode)
    for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && name == c.name()) list.push_back(TXmlNode(P(c)));
  return list;
}

void TXmlNode::NodeRemove(TXmlNode child) { if (FNode && child.FNode) N(FNode).remove_child(N(child.FNode)); }

void TXmlNode::DeleteChildren() {
  if (!FNode) return;
  pugi::xml_node n = N(FNode);
  while (n.first_child()) n.remove_child(n.first_child());
}

TXmlNode TXmlNode::Parent() const {
  if (!FNode) return {};
  pugi::xml_node p = N(FNode).parent();
  return p && p.type() == pugi::node_element ? TXmlNode(P(p)) : TXmlNode();
}

TXmlNode TXmlNode::NextSibling() const {
  if (!FNode) return {};
  for (pugi::xml_node c = N(FNode).next_sibling(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return TXmlNode(P(c));
  return {};
}

TXmlNode TXmlNode::NodeAddCopy(const TXmlNode& source) {
  if (!FNode || !source.FNode) return {};
  return TXmlNode(P(N(FNode).append_copy(N(source.FNode))));
}

std::string TXmlNode::AttributeByName(const std::string& name, const std::string& def) const {
  if (!FNode) return def;
  pugi::xml_attribute a = N(FNode).attribute(name.c_str());
  return a ? a.value() : def;
}

bool TXmlNode::HasAttribute(const std::string& name) const { return FNode && N(FNode).attribute(name.c_str()); }

void TXmlNode::SetAttribute(const std::string& name, const std::string& value) {
  if (!FNode) return;
  pugi::xml_node n = N(FNode);
  pugi::xml_attribute a = n.attribute(name.c_str());
  if (!a) a = n.append_attribute(name.c_str());
  a.set_value(value.c_str());
}

bool TXmlNode::ValueAsBool(bool def) const { return StrToBoolDef(ValueAsString(), def); }
int32_t TXmlNode::ValueAsInteger(int32_t def) const {
  auto v = TryStrToInt(ValueAsString());
  return v && *v >= INT32_MIN && *v <= UINT32_MAX ? static_cast<int32_t>(*v) : def;
}
int64_t TXmlNode::ValueAsInt64(int64_t def) const { return StrToIntDef(ValueAsString(), def); }
double TXmlNode::ValueAsFloat(double def) const { return StrToFloatDef(ValueAsString(), def); }
void TXmlNode::SetValueAsBool(bool v) { SetValueAsString(v ? "true" : "false"); }
void TXmlNode::SetValueAsInteger(int64_t v) { SetValueAsString(IntToStr(v)); }
void TXmlNode::SetValueAsFloat(double v) { SetValueAsString(FloatToXmlText(v)); }

std::string TXmlNode::ReadString(const std::string& name, const std::string& def) const {
  TXmlNode n = NodeByName(name);
  return n ? n.ValueAsString() : def;
}
bool TXmlNode::ReadBool(const std::string& name, bool def) const {
  TXmlNode n = NodeByName(name);
  return n ? n.ValueAsBool(def) : def;
}
int32_t TXmlNode::ReadInteger(const std::string& name, int32_t def) const {
  TXmlNode n = NodeByName(name);
  return n ? n.ValueAsInteger(def) : def;
}
int64_t TXmlNode::ReadInt64(const std::string& name, int64_t def) const {
  TXmlNode n = NodeByName(name);
  return n ? n.ValueAsInt64(def) : def;
}
double TXmlNode::ReadFloat(const std::string& name, double def) const {
  TXmlNode n = NodeByName(name);
  return n ? n.ValueAsFloat(def) : def;
}
uint32_t TXmlNode::ReadColor(const std::string& name, uint32_t def) const {
  TXmlNode n = NodeByName(name);
  if (!n) return def;
  auto v = TryStrToInt(n.ValueAsString());
  return v && *v >= INT32_MIN && *v <= UINT32_MAX ? static_cast<uint32_t>(*v) : def;
}

void TXmlNode::WriteString(const std::string& name, const std::string& value) { NodeFindOrCreate(name).SetValueAsString(value); }
void TXmlNode::WriteBool(const std::string& name, bool value) { NodeFindOrCreate(name).SetValueAsBool(value); }
void TXmlNode::WriteInteger(const std::string& name, int64_t value) { NodeFindOrCreate(name).SetValueAsInteger(value); }
void TXmlNode::WriteFloat(const std::string& name, double value) { NodeFindOrCreate(name).SetValueAsFloat(value); }
void TXmlNode::WriteColor(const std::string& name, uint32_t value) { WriteHex(name, value, 8); }
void TXmlNode::WriteHex(const std::string& name, uint32_t value, int digits) {
  NodeFindOrCreate(name).SetValueAsString("$" + IntToHex(value, digits));
}

std::vector<uint8_t> TXmlNode::BufferRead() const { return DecodeBase64Table(ValueView()); }
void TXmlNode::BufferWrite(const uint8_t* data, size_t count) { SetValueAsString(EncodeBase64(data, count)); }

std::string TXmlNode::WriteToString() const {
  if (!FNode) return {};
  struct TCollect : pugi::xml_writer {
    std::string Text;
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
  } out;
  WriteNameless(N(FNode), out, [](pugi::xml_node n, pugi::xml_writer& w) { n.print(w, "  ", pugi::format_raw); });
  return out.Text;
}

// ---- document ------------------------------------------------------------

namespace {

// The buffer a document is parsed in. The largest one given up on this thread is kept
// for the next large document: a program that reads page after page then reuses memory
// that is there already instead of asking the system for fresh pages each time (the
// first touch of a fresh page costs more than reading the text into it). Small texts
// take memory of their own, so that an index held open while a page is read does not
// hold the page's buffer.
struct TTextBuffer {
  std::unique_ptr<char[]> Data;
  size_t Capacity = 0;
};
constexpr size_t kKeptBufferLimit = size_t(512) << 20;
constexpr size_t kSmallText = size_t(1) << 20;
thread_local TTextBuffer gSpareBuffer;

TTextBuffer TakeBuffer(size_t size) {
  if (size >= kSmallText && gSpareBuffer.Capacity >= size && gSpareBuffer.Data) return std::exchange(gSpareBuffer, {});
  // Not cleared: the caller fills every byte it parses.
  return {std::unique_ptr<char[]>(new char[std::max<size_t>(size, 1)]), std::max<size_t>(size, 1)};
}

void GiveBackBuffer(TTextBuffer&& buffer) {
  if (!buffer.Data || buffer.Capacity > kKeptBufferLimit || buffer.Capacity <= gSpareBuffer.Capacity) return;
  gSpareBuffer = std::move(buffer);
}

}  // namespace

// A buffer whose text is made when the document is written.
struct TDeferredBuffer {
  pugi::xml_node_struct* Text;  // the pcdata child that stands for it
  size_t Count;
  TBytePieces Pieces;
};

struct TNativeXml::Impl {
  pugi::xml_document doc;
  TTextBuffer text;  // what doc was parsed in, when it was parsed in place
  bool defer = false;
  std::vector<TDeferredBuffer> deferred;

  ~Impl() { Release(); }
  void Release() {
    doc.reset();
    GiveBackBuffer(std::move(text));
    text = {};
    deferred.clear();
  }
};

namespace {

// The documents of this thread that defer their buffers (rarely more than one).
thread_local std::vector<TNativeXml::Impl*> gDeferring;

TNativeXml::Impl* DeferringDocumentOf(pugi::xml_node node) {
  if (gDeferring.empty()) return nullptr;
  const pugi::xml_node root = node.root();
  for (TNativeXml::Impl* impl : gDeferring)
    if (impl->doc.internal_object() == root.internal_object()) return impl;
  return nullptr;
}

}  // namespace

void TXmlNode::BufferWrite(size_t count, const TBytePieces& pieces) {
  if (!FNode) return;
  if (count > 0) {
    if (TNativeXml::Impl* impl = DeferringDocumentOf(N(FNode))) {
      SetValueAsString("#");  // a placeholder until the writer names it
      impl->deferred.push_back({TextNode(N(FNode)).internal_object(), count, pieces});
      return;
    }
  }
  std::string text;
  text.reserve(Base64TextSize(count));
  TBase64Encoder encoder;
  const TBase64Encoder::TEmit emit = [&](const char* p, size_t n) { text.append(p, n); };
  if (count > 0) pieces([&](const uint8_t* data, size_t n) { encoder.Add(data, n, emit); });
  encoder.Finish(emit);
  if (text.size() != Base64TextSize(count)) throw EXmlError("Buffer holds other bytes than its count says");
  SetValueAsString(text);
}

TNativeXml::TNativeXml(const std::string& rootName) : FImpl(std::make_unique<Impl>()) { New(rootName); }

TNativeXml::~TNativeXml() {
  std::erase(gDeferring, FImpl.get());
}

TXmlNode TNativeXml::Root() const { return TXmlNode(P(FImpl->doc.document_element())); }

void TNativeXml::New(const std::string& rootName) {
  FImpl->Release();
  FImpl->doc.append_child(rootName.c_str());
}

void TNativeXml::DeferBuffers() {
  if (FImpl->defer) return;
  FImpl->defer = true;
  gDeferring.push_back(FImpl.get());
}

void TNativeXml::LoadFromBuffer(size_t size, const std::function<void(char* buffer)>& fill) {
  FImpl->Release();
  TTextBuffer buffer = TakeBuffer(size);
  fill(buffer.Data.get());
  const std::string_view text(buffer.Data.get(), size);
  // Nameless tags get a placeholder name, which takes a copy with the names put in;
  // any other text is parsed where it is.
  std::string name;
  std::vector<TInsertion> insertions;
  if (const std::vector<size_t> offsets = NamelessTagOffsets(text); !offsets.empty()) {
    name = Placeholder([&](const std::string& n) { return text.find(n) != std::string_view::npos; });
    const std::string mapped = InsertName(text, name, offsets, insertions);
    GiveBackBuffer(std::move(buffer));
    buffer = TakeBuffer(mapped.size());
    std::memcpy(buffer.Data.get(), mapped.data(), mapped.size());
    size = mapped.size();
  }
  FImpl->text = std::move(buffer);
  // Line ends inside values are kept as they are: text shapes may hold lone CRs.
  const unsigned options = pugi::parse_default & ~pugi::parse_eol;
  pugi::xml_parse_result r = FImpl->doc.load_buffer_inplace(FImpl->text.Data.get(), size, options, pugi::encoding_utf8);
  if (!r) {
    FImpl->Release();
    const size_t offset = OriginalOffset(static_cast<size_t>(std::max<ptrdiff_t>(r.offset, 0)), insertions);
    throw EXmlError(std::string("Invalid XML: ") + r.description() + " at offset " + std::to_string(offset));
  }
  if (!FImpl->doc.document_element()) {
    FImpl->Release();
    throw EXmlError("Invalid XML: no root element");
  }
  CheckDepth();
  if (!name.empty())
    ForEachNode(FImpl->doc, [&](pugi::xml_node n) {
      if (n.type() == pugi::node_element && name == n.name()) n.set_name("");
    });
}

void TNativeXml::ReadFromString(const std::string& text) {
  LoadFromBuffer(text.size(), [&](char* buffer) { std::memcpy(buffer, text.data(), text.size()); });
}

void TNativeXml::CheckDepth() {
  if (MaxDepth <= 0) return;
  // Iterative, and over as far as the limit only: only elements hold children, so the
  // ancestors of a node are all elements.
  const pugi::xml_node doc = FImpl->doc;
  int depth = 0;  // of n's ancestors below the document
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (n.type() == pugi::node_element && depth + 1 > MaxDepth) {
      FImpl->Release();
      throw EXmlError("Invalid XML: elements nested deeper than " + std::to_string(MaxDepth) + " levels");
    }
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    while (n != doc && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n == doc) break;
    n = n.next_sibling();
  }
}

void TNativeXml::LoadFromStream(TStream& stream) {
  const int64_t left = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  LoadFromBuffer(static_cast<size_t>(left), [&](char* buffer) { stream.ReadBuffer(buffer, left); });
}

void TNativeXml::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead);
  LoadFromStream(f);
}

namespace {

// Reads the printed text, hands it on, and puts each deferred buffer's Base64 in place
// of its marker (prefix, index, ";"). The prefix is found in no name, value or
// attribute of the document, and the printer's escapes and markup add none of its
// characters, so it stands in the text only where a marker was put.
class TMarkerWriter : public pugi::xml_writer {
public:
  TMarkerWriter(TXmlTextOut& out, std::string prefix, const std::vector<TDeferredBuffer>& buffers, bool encode)
      : FOut(out), FPrefix(std::move(prefix)), FBuffers(buffers), FEncode(encode) {}

  void write(const void* data, size_t size) override {
    FHeld.append(static_cast<const char*>(data), size);
    size_t from = 0;
    for (;;) {
      const size_t at = FHeld.find(FPrefix, from);
      if (at == std::string::npos) break;
      const size_t end = FHeld.find(';', at + FPrefix.size());
      if (end == std::string::npos) {
        FOut.Text(FHeld.data() + from, at - from);
        FHeld.erase(0, at);
        return;
      }
      FOut.Text(FHeld.data() + from, at - from);
      Buffer(FHeld.substr(at + FPrefix.size(), end - at - FPrefix.size()));
      from = end + 1;
    }
    // A tail that may be the start of a marker waits for the next piece.
    const size_t keep = std::min(FPrefix.size() - 1, FHeld.size() - from);
    FOut.Text(FHeld.data() + from, FHeld.size() - from - keep);
    FHeld.erase(0, FHeld.size() - keep);
  }

  void Finish() {
    FOut.Text(FHeld.data(), FHeld.size());
    FHeld.clear();
    if (FDone != FBuffers.size()) throw EXmlError("A buffer of the document was not written");
  }

private:
  void Buffer(const std::string& digits) {
    size_t index = 0;
    for (char c : digits) index = index * 10 + size_t(c - '0');
    if (digits.empty() || index >= FBuffers.size()) throw EXmlError("A buffer of the document was not written");
    const TDeferredBuffer& buffer = FBuffers[index];
    ++FDone;
    if (!FEncode) {
      FOut.Skip(int64_t(Base64TextSize(buffer.Count)));
      return;
    }
    TBase64Encoder encoder;
    size_t handed = 0;
    const TBase64Encoder::TEmit emit = [&](const char* p, size_t n) { FOut.Raw(p, n); };
    buffer.Pieces([&](const uint8_t* p, size_t n) {
      handed += n;
      encoder.Add(p, n, emit);
    });
    encoder.Finish(emit);
    // The element says how many bytes follow; other bytes would make a file that does
    // not read back.
    if (handed != buffer.Count) throw EXmlError("Buffer holds other bytes than its count says");
  }

  TXmlTextOut& FOut;
  const std::string FPrefix;
  const std::vector<TDeferredBuffer>& FBuffers;
  const bool FEncode;
  std::string FHeld;
  size_t FDone = 0;
};

// A marker prefix found nowhere in the document: no name, value or attribute holds it.
std::string MarkerPrefix(const pugi::xml_document& doc) {
  std::string prefix = "orv-buffer-";
  for (int n = 1;; ++n) {
    bool found = false;
    ForEachNode(doc, [&](pugi::xml_node node) {
      found = found || std::strstr(node.name(), prefix.c_str()) || std::strstr(node.value(), prefix.c_str());
      for (pugi::xml_attribute a = node.first_attribute(); a && !found; a = a.next_attribute())
        found = std::strstr(a.name(), prefix.c_str()) || std::strstr(a.value(), prefix.c_str());
    });
    if (!found) return prefix;
    prefix = "orv-buffer" + std::to_string(n) + "-";
  }
}

}  // namespace

void TNativeXml::SaveToStream(TStream& stream) const {
  TXmlTextOut out(&stream, EolStyle == esCRLF);
  Write(out, true);
  out.Flush();
}

int64_t TNativeXml::SavedSize() const {
  TXmlTextOut out(nullptr, EolStyle == esCRLF);
  Write(out, false);
  return out.Count();
}

void TNativeXml::Write(TXmlTextOut& out, bool encode) const {
  const unsigned flags = XmlFormat == xfCompact ? pugi::format_raw : pugi::format_default;
  auto print = [&](pugi::xml_node doc, pugi::xml_writer& to) {
    // As the document's own save writes it (UTF-8, no byte order mark).
    if (WriteDeclaration && !doc.find_child([](pugi::xml_node c) { return c.type() == pugi::node_declaration; })) {
      const std::string declaration = flags & pugi::format_raw ? "<?xml version=\"1.0\"?>" : "<?xml version=\"1.0\"?>\n";
      to.write(declaration.data(), declaration.size());
    }
    doc.print(to, IndentString.c_str(), flags, pugi::encoding_utf8);
  };
  if (FImpl->deferred.empty()) {
    StreamWriter w(out);
    WriteNameless(FImpl->doc, w, print);
    return;
  }
  // The placeholders become markers the writer knows again.
  for (TDeferredBuffer& buffer : FImpl->deferred) pugi::xml_node(buffer.Text).set_value("#");
  const std::string prefix = MarkerPrefix(FImpl->doc);
  for (size_t i = 0; i < FImpl->deferred.size(); ++i)
    pugi::xml_node(FImpl->deferred[i].Text).set_value((prefix + std::to_string(i) + ";").c_str());
  TMarkerWriter w(out, prefix, FImpl->deferred, encode);
  WriteNameless(FImpl->doc, w, print);
  w.Finish();
}

void TNativeXml::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, fmCreate);
  SaveToStream(f);
}

std::string TNativeXml::WriteToString() const {
  TStringStream s;
  SaveToStream(s);
  return s.DataString();
}

std::string XmlTextUnescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  static constexpr std::pair<std::string_view, char> Entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&')
      for (const auto& [entity, c] : Entities)
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          replaced = true;
          break;
        }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::optional<std::string> ChildTextInHead(std::string_view head, const std::string& name) {
  // pugixml keeps what it built before the text broke off; an element is whole once a
  // sibling follows it.
  pugi::xml_document doc;
  doc.load_buffer(head.data(), head.size(), pugi::parse_default, pugi::encoding_utf8);
  const pugi::xml_node child = FirstElement(doc.document_element(), name);
  if (!child || !child.next_sibling()) return std::nullopt;
  return std::string(child.child_value());
}

// ---- Base64 --------------------------------------------------------------

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";


std::string EncodeBase64(const uint8_t* data, size_t count) {
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < count; i += 3) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kB64[v >> 18]; out += kB64[(v >> 12) & 63]; out += kB64[(v >> 6) & 63]; out += kB64[v & 63];
  }
  if (i < count) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (i + 1 < count) v |= uint32_t(data[i + 1]) << 8;
    out += kB64[v >> 18]; out += kB64[(v >> 12) & 63];
    out += i + 1 < count ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char ch : text) {
    if (ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t') continue;
    if (ch == '=') { padding = true; continue; }
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else throw EConvertError("Invalid Base64 text");
    if (padding) throw EConvertError("Invalid Base64 text");
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
    }
  }
  return out;
}

namespace {

constexpr uint8_t kSkip = 64, kPad = 65, kBad = 66;

// The tables are made by the compiler: a reader running before this unit's own
// start-up (another unit's static data) finds them filled.
// The value of each character: 0 to 63 for the alphabet, else what to do with it.
constexpr std::array<uint8_t, 256> kDecodeTable = [] {
  std::array<uint8_t, 256> t{};
  t.fill(kBad);
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kB64[i])] = uint8_t(i);
  for (char c : {' ', '\t', '\r', '\n'}) t[static_cast<uint8_t>(c)] = kSkip;
  t['='] = kPad;
  return t;
}();

// Two letters for each 12 bits.
struct TLetterPair {
  char Letters[2];
};
constexpr std::array<TLetterPair, 4096> kPairTable = [] {
  std::array<TLetterPair, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[size_t(i)] = {{kB64[i >> 6], kB64[i & 63]}};
  return t;
}();

void EncodeGroups(const uint8_t* in, size_t groups, char* out) {
  for (size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    const uint32_t v = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    std::memcpy(out, kPairTable[v >> 12].Letters, 2);
    std::memcpy(out + 2, kPairTable[v & 0xFFF].Letters, 2);
  }
}

}  // namespace

size_t TBase64Decoder::Decode(std::string_view& text, uint8_t* out, size_t room) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto* const end = p + text.size();
  size_t written = 0;
  while (p < end) {
    // Four letters make three bytes when nothing is carried over: the common case.
    if (FBitCount == 0 && !FPadding) {
      while (end - p >= 4 && room - written >= 3) {
        const uint32_t a = kDecodeTable[p[0]], b = kDecodeTable[p[1]], c = kDecodeTable[p[2]], d = kDecodeTable[p[3]];
        if ((a | b | c | d) >= 64) break;
        const uint32_t v = a << 18 | b << 12 | c << 6 | d;
        out[written] = uint8_t(v >> 16);
        out[written + 1] = uint8_t(v >> 8);
        out[written + 2] = uint8_t(v);
        written += 3;
        p += 4;
      }
      if (p >= end) break;
    }
    const uint8_t v = kDecodeTable[*p];
    if (v == kSkip) {
      ++p;
      continue;
    }
    if (v == kPad) {
      FPadding = true;
      ++p;
      continue;
    }
    if (v == kBad || FPadding) throw EConvertError("Invalid Base64 text");
    // A letter that completes a byte waits while there is no room for it.
    if (FBitCount + 6 >= 8 && written == room) break;
    FBits = (FBits << 6) | v;
    FBitCount += 6;
    ++p;
    if (FBitCount >= 8) {
      FBitCount -= 8;
      out[written++] = uint8_t(FBits >> FBitCount);
      FBits &= (1u << FBitCount) - 1;
    }
  }
  text.remove_prefix(size_t(reinterpret_cast<const char*>(p) - text.data()));
  return written;
}

std::vector<uint8_t> DecodeBase64Table(std::string_view text) {
  std::vector<uint8_t> out(Base64MaxBytes(text.size()));
  TBase64Decoder decoder;
  out.resize(decoder.Decode(text, out.data(), out.size()));
  return out;
}

void TBase64Encoder::Add(const uint8_t* data, size_t count, const TEmit& emit) {
  if (count == 0) return;
  char text[64 * 1024];
  if (FCarried > 0) {
    while (FCarried < 2 && count > 0) {
      FCarry[FCarried++] = *data++;
      --count;
    }
    if (count == 0) return;
    const uint8_t group[3] = {FCarry[0], FCarry[1], *data++};
    --count;
    FCarried = 0;
    EncodeGroups(group, 1, text);
    emit(text, 4);
  }
  constexpr size_t kGroups = sizeof text / 4;
  while (count >= 3) {
    const size_t groups = std::min(count / 3, kGroups);
    EncodeGroups(data, groups, text);
    emit(text, groups * 4);
    data += groups * 3;
    count -= groups * 3;
  }
  for (; count > 0; --count) FCarry[FCarried++] = *data++;
}

void TBase64Encoder::Finish(const TEmit& emit) {
  if (FCarried == 0) return;
  const std::string tail = EncodeBase64(FCarry, FCarried);
  FCarried = 0;
  emit(tail.data(), tail.size());
}

}  // namespace orv
