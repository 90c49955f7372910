#include "platform/xml/xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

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

class StreamWriter : public pugi::xml_writer {
public:
  StreamWriter(TStream& s, bool crlf) : FStream(s), FCrlf(crlf) {}
  void write(const void* data, size_t size) override {
    if (!FCrlf) { FStream.WriteBuffer(data, static_cast<int64_t>(size)); return; }
    const char* p = static_cast<const char*>(data);
    std::string out;
    out.reserve(size + size / 16);
    for (size_t i = 0; i < size; ++i) {
      if (p[i] == '\n') out += "\r\n"; else out += p[i];
    }
    FStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  }
private:
  TStream& FStream;
  bool FCrlf;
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
std::vector<size_t> NamelessTagOffsets(const std::string& text) {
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
std::string InsertName(const std::string& text, const std::string& name, const std::vector<size_t>& offsets,
                       std::vector<TInsertion>& insertions) {
  std::string mapped;
  mapped.reserve(text.size() + offsets.size() * name.size());
  size_t copied = 0;
  for (size_t at : offsets) {
    mapped.append(text, copied, at - copied);
    mapped += name;
    copied = at;
    insertions.push_back({mapped.size(), insertions.empty() ? name.size() : insertions.back().Shift + name.size()});
  }
  mapped.append(text, copied, std::string::npos);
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

std::vector<uint8_t> TXmlNode::BufferRead() const { return DecodeBase64(ValueAsString()); }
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

struct TNativeXml::Impl {
  pugi::xml_document doc;
};

TNativeXml::TNativeXml(const std::string& rootName) : FImpl(std::make_unique<Impl>()) { New(rootName); }
TNativeXml::~TNativeXml() = default;

TXmlNode TNativeXml::Root() const { return TXmlNode(P(FImpl->doc.document_element())); }

void TNativeXml::New(const std::string& rootName) {
  FImpl->doc.reset();
  FImpl->doc.append_child(rootName.c_str());
}

void TNativeXml::ReadFromString(const std::string& text) {
  FImpl->doc.reset();
  std::string mapped, name;
  std::vector<TInsertion> insertions;
  if (const std::vector<size_t> offsets = NamelessTagOffsets(text); !offsets.empty()) {
    name = Placeholder([&](const std::string& n) { return text.find(n) != std::string::npos; });
    mapped = InsertName(text, name, offsets, insertions);
  }
  const std::string& source = name.empty() ? text : mapped;
  // Line ends inside values are kept as they are: text shapes may hold lone CRs.
  const unsigned options = pugi::parse_default & ~pugi::parse_eol;
  pugi::xml_parse_result r = FImpl->doc.load_buffer(source.data(), source.size(), options, pugi::encoding_utf8);
  if (!r) {
    FImpl->doc.reset();
    const size_t offset = OriginalOffset(static_cast<size_t>(std::max<ptrdiff_t>(r.offset, 0)), insertions);
    throw EXmlError(std::string("Invalid XML: ") + r.description() + " at offset " + std::to_string(offset));
  }
  if (!FImpl->doc.document_element()) {
    FImpl->doc.reset();
    throw EXmlError("Invalid XML: no root element");
  }
  CheckDepth();
  if (!name.empty())
    ForEachNode(FImpl->doc, [&](pugi::xml_node n) {
      if (n.type() == pugi::node_element && name == n.name()) n.set_name("");
    });
}

void TNativeXml::CheckDepth() {
  if (MaxDepth <= 0) return;
  // Iterative, and over as far as the limit only: only elements hold children, so the
  // ancestors of a node are all elements.
  const pugi::xml_node doc = FImpl->doc;
  int depth = 0;  // of n's ancestors below the document
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (n.type() == pugi::node_element && depth + 1 > MaxDepth) {
      FImpl->doc.reset();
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
  std::vector<uint8_t> bytes = stream.ReadAll();
  ReadFromString(std::string(bytes.begin(), bytes.end()));
}

void TNativeXml::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead);
  LoadFromStream(f);
}

void TNativeXml::SaveToStream(TStream& stream) const {
  StreamWriter w(stream, EolStyle == esCRLF);
  const unsigned flags = XmlFormat == xfCompact ? pugi::format_raw : pugi::format_default;
  WriteNameless(FImpl->doc, w, [&](pugi::xml_node doc, pugi::xml_writer& to) {
    // As the document's own save writes it (UTF-8, no byte order mark).
    if (WriteDeclaration && !doc.find_child([](pugi::xml_node c) { return c.type() == pugi::node_declaration; })) {
      const std::string declaration = flags & pugi::format_raw ? "<?xml version=\"1.0\"?>" : "<?xml version=\"1.0\"?>\n";
      to.write(declaration.data(), declaration.size());
    }
    doc.print(to, IndentString.c_str(), flags, pugi::encoding_utf8);
  });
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

// ---- Base64 --------------------------------------------------------------

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

}  // namespace orv
