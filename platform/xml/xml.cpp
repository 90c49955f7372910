#include "platform/xml/xml.h"

#include <pugixml.hpp>

#include <sstream>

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
  std::ostringstream out;
  N(FNode).print(out, "  ", pugi::format_raw);
  return out.str();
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
  // Line ends inside values are kept as they are: text shapes may hold lone CRs.
  const unsigned options = pugi::parse_default & ~pugi::parse_eol;
  pugi::xml_parse_result r = FImpl->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!r) {
    FImpl->doc.reset();
    throw EXmlError(std::string("Invalid XML: ") + r.description() + " at offset " + std::to_string(r.offset));
  }
  if (!FImpl->doc.document_element()) throw EXmlError("Invalid XML: no root element");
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
  unsigned flags = pugi::format_default;
  if (XmlFormat == xfCompact) flags = pugi::format_raw;
  FImpl->doc.save(w, IndentString.c_str(), flags, pugi::encoding_utf8);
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
