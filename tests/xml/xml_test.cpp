#include "platform/xml/xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>

namespace orv {

TEST(Xml, TypedValuesRoundTripWithCrlf) {
  TNativeXml doc("Document");
  TXmlNode root = doc.Root();
  root.WriteBool("Visible", true);
  root.WriteInteger("Count", -3);
  root.WriteFloat("Width", 210.0);
  root.WriteFloat("Angle", 33.3333333);
  root.WriteColor("Color", 0x00FF8000);
  root.WriteHex("MasterAlpha", 0x80, 2);
  root.WriteString("Text", "a\rb & <c>\r\nd");
  const std::string text = doc.WriteToString();
  EXPECT_NE(text.find("<Visible>true</Visible>\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<Angle>33.3333</Angle>"), std::string::npos);
  EXPECT_NE(text.find("<Color>$00FF8000</Color>"), std::string::npos);
  EXPECT_NE(text.find("<MasterAlpha>$80</MasterAlpha>"), std::string::npos);

  TNativeXml back;
  back.ReadFromString(text);
  TXmlNode r = back.Root();
  EXPECT_EQ(r.Name(), "Document");
  EXPECT_TRUE(r.ReadBool("Visible"));
  EXPECT_EQ(r.ReadInteger("Count"), -3);
  EXPECT_FLOAT_EQ(r.ReadFloat("Width"), 210.0);
  EXPECT_EQ(r.ReadColor("Color"), 0x00FF8000u);
  EXPECT_EQ(r.ReadInteger("MasterAlpha"), 0x80);
  EXPECT_EQ(r.ReadString("Text"), "a\rb & <c>\r\nd");  // a line break stays one
  EXPECT_EQ(r.ReadInteger("Missing", 7), 7);
  EXPECT_EQ(r.ReadInteger("Text", 9), 9);  // text that is no number gives the default
  EXPECT_EQ(back.WriteToString(), text);
}

TEST(Xml, DamagedTextRaisesAndBase64Checks) {
  TNativeXml doc;
  EXPECT_THROW(doc.ReadFromString("<a><b></a>"), EXmlError);
  EXPECT_THROW(doc.ReadFromString(""), EXmlError);
  const uint8_t bytes[] = {0, 1, 2, 250, 255};
  EXPECT_EQ(DecodeBase64(EncodeBase64(bytes, 5)), std::vector<uint8_t>(bytes, bytes + 5));
  EXPECT_THROW(DecodeBase64("QUJD*"), EConvertError);
}

std::string Written(TNativeXml& doc, TXmlFormat format, bool declaration) {
  doc.XmlFormat = format;
  doc.WriteDeclaration = declaration;
  return doc.WriteToString();
}

// A nameless root is "<>" ... "</>" both ways, and several top-level elements are kept.
TEST(Xml, NamelessRootAndSeveralTopLevelElements) {
  struct Case { const char* label; std::string text; TXmlFormat format; bool declaration; } cases[] = {
    {"nameless, compact", "<><Effect Index=\"1\"/></>", xfCompact, false},
    {"nameless, compact, declared", "<?xml version=\"1.0\"?><><Effect Index=\"1\"/></>", xfCompact, true},
    {"nameless, readable, declared", "<?xml version=\"1.0\"?>\r\n<>\r\n  <Effect Index=\"1\" />\r\n</>\r\n", xfReadable, true},
    {"nameless, readable", "<>\r\n  <Effect Index=\"1\" />\r\n</>\r\n", xfReadable, false},
  };
  for (const Case& c : cases) {
    TNativeXml doc;
    doc.ReadFromString(c.text);
    EXPECT_EQ(doc.Root().Name(), "") << c.label;
    ASSERT_EQ(doc.Root().NodeCount(), 1) << c.label;
    EXPECT_EQ(doc.Root().Nodes(0).Name(), "Effect");
    EXPECT_EQ(doc.Root().Nodes(0).AttributeByName("Index"), "1");
    EXPECT_EQ(Written(doc, c.format, c.declaration), c.text) << c.label;
  }

  // Made in code: "<>", also for an empty one, and nested.
  TNativeXml made("");
  EXPECT_EQ(Written(made, xfCompact, false), "<></>");
  made.Root().NodeNew("Effect").SetAttribute("Index", "1");
  EXPECT_EQ(Written(made, xfCompact, false), "<><Effect Index=\"1\"/></>");
  EXPECT_EQ(made.Root().WriteToString(), "<><Effect Index=\"1\"/></>");
  made.New("");
  made.Root().NodeNew("");
  EXPECT_EQ(Written(made, xfCompact, true), "<?xml version=\"1.0\"?><><></></>");

  // Never confused with the document's own names and texts: a root named as the reader's
  // stand-in, "<>" in CDATA and an attribute, several top-level elements.
  const std::string tricky[] = {
    "<orv-nameless><>x</><orv-nameless-1/></orv-nameless>",
    "<a><![CDATA[</>]]><b c=\"&lt;>\"/></a>",
    "<a/><b/>",
    "<><x/></><b><></></b>",
  };
  for (const std::string& text : tricky) {
    TNativeXml doc;
    doc.ReadFromString(text);
    EXPECT_EQ(Written(doc, xfCompact, false), text);
  }
  TNativeXml skipped;  // comments, processing instructions and the document type are not kept
  skipped.ReadFromString("<!DOCTYPE a [<!ENTITY e \"<>\">]><a><!-- <> --><?pi </> ?></a>");
  EXPECT_EQ(Written(skipped, xfCompact, false), "<a/>");
  TNativeXml two;
  two.ReadFromString("<a>x<c/>y<d/></a><b/>");
  EXPECT_EQ(two.Root().Name(), "a");
  EXPECT_EQ(two.Root().NextSibling().Name(), "b");  // the next element at the top
  EXPECT_TRUE(two.Root().NextSibling().NextSibling().IsNull());
  EXPECT_EQ(two.Root().Nodes(0).NextSibling().Name(), "d");  // text between them is passed over
  TNativeXml first;
  first.ReadFromString("<orv-nameless><>x</></orv-nameless>");
  EXPECT_EQ(first.Root().Name(), "orv-nameless");
  EXPECT_EQ(first.Root().Nodes(0).Name(), "");
  EXPECT_EQ(first.Root().Nodes(0).ValueAsString(), "x");

  for (const char* bad : {"<></a>", "<a></>", "<>", "</>", "<><b></>"}) {
    TNativeXml doc;
    const std::string message = [&] {
      try {
        doc.ReadFromString(bad);
      } catch (const EXmlError& e) {
        return e.Message();
      }
      return std::string("no error");
    }();
    EXPECT_EQ(message.rfind("Invalid XML: ", 0), 0u) << bad << ": " << message;
    EXPECT_EQ(message.find("orv-nameless"), std::string::npos) << message;
    EXPECT_TRUE(doc.Root().IsNull()) << bad;
  }
}

std::string Nested(int depth, const std::string& name, const std::string& inner = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<" + name + ">";
  text += inner;
  for (int i = 0; i < depth; ++i) text += "</" + name + ">";
  return text;
}

// Past MaxDepth a parse fails as damaged text does, from text as from a stream. Text
// and attributes are no level; 0 reads any depth, without recursion.
TEST(Xml, NestingPastTheDepthLimitIsRefused) {
  struct Case {
    const char* label;
    std::string text;
    int maxDepth;
    bool refused;
  } cases[] = {
      {"at the limit", Nested(3, "a", "text"), 3, false},
      {"one past it", Nested(4, "a"), 3, true},
      {"nameless levels count", "<>" + Nested(3, "") + "</>", 3, true},
      {"a deep second element at the top", "<a/>" + Nested(4, "b"), 3, true},
      {"a wide flat document", "<a>" + std::string(10000, ' ') + Nested(1, "b") + "<c x=\"<>\"/></a>", 2, false},
      {"no limit", Nested(100000, "a"), 0, false},
  };
  for (const Case& c : cases) {
    for (int path = 0; path < 2; ++path) {
      TNativeXml doc;
      doc.MaxDepth = c.maxDepth;
      std::string message;
      try {
        if (path == 0) {
          doc.ReadFromString(c.text);
        } else {
          TStringStream stream(c.text);
          doc.LoadFromStream(stream);
        }
      } catch (const EXmlError& e) {
        message = e.Message();
      }
      EXPECT_EQ(!message.empty(), c.refused) << c.label << ": " << message;
      if (c.refused) {
        EXPECT_EQ(message, "Invalid XML: elements nested deeper than " + std::to_string(c.maxDepth) + " levels");
        EXPECT_TRUE(doc.Root().IsNull()) << c.label;
      } else {
        EXPECT_FALSE(doc.Root().IsNull()) << c.label;
      }
    }
  }
}

// The table decoder against the plain one, the text fed whole and with room for a
// few bytes at a time (so every state is left and taken up again): the same bytes, or
// the same refusal.
std::optional<std::vector<uint8_t>> Plain(const std::string& text) {
  try {
    return DecodeBase64(text);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> ByTable(std::string_view text, size_t room) {
  try {
    TBase64Decoder decoder;
    std::vector<uint8_t> out;
    std::vector<uint8_t> piece(room);
    while (!text.empty()) {
      const size_t n = decoder.Decode(text, piece.data(), room);
      out.insert(out.end(), piece.begin(), piece.begin() + long(n));
    }
    return out;
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

TEST(Xml, Base64TableCodersAgreeWithThePlainOnes) {
  std::vector<uint8_t> every(256);
  std::iota(every.begin(), every.end(), 0);
  const std::string all = EncodeBase64(every.data(), every.size());
  std::string spaced;
  for (size_t i = 0; i < all.size(); ++i) spaced += all[i] + std::string(i % 7 == 0 ? "\r\n" : i % 5 == 0 ? " \t" : "");
  struct Case { const char* what; std::string text; bool refused; } cases[] = {
    {"empty", "", false},
    {"one byte", "QQ==", false},
    {"two bytes", "QUI=", false},
    {"three bytes", "QUJD", false},
    {"no padding", "QUI", false},
    {"a lone letter", "Q", false},
    {"every byte value", all, false},
    {"white space and CR LF inside", spaced, false},
    {"white space after the padding", "QQ==\r\n  ", false},
    {"only padding", "==", false},
    {"= in the middle", "QQ==QUJD", true},
    {"a letter after =", "QUI=A", true},
    {"a foreign character", "QU*J", true},
    {"a foreign character late", all + "!", true},
    {"a NUL", std::string("QUJD\0QUJD", 9), true},
  };
  for (const Case& c : cases) {
    const auto plain = Plain(c.text);
    EXPECT_EQ(!plain, c.refused) << c.what;
    for (size_t room : {size_t(1), size_t(2), size_t(3), size_t(7), Base64MaxBytes(c.text.size())}) {
      EXPECT_EQ(ByTable(c.text, room), plain) << c.what << ", room " << room;
    }
    try {
      EXPECT_EQ(DecodeBase64Table(c.text), *plain) << c.what;
    } catch (const EConvertError&) {
      EXPECT_FALSE(plain) << c.what;
    }
  }

  // The encoder, given its bytes in pieces of any size, writes EncodeBase64's text.
  for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(256), size_t(100001)}) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 131 + 7);
    for (size_t piece : {size_t(1), size_t(2), size_t(4), size_t(65537)}) {
      TBase64Encoder encoder;
      std::string text;
      const TBase64Encoder::TEmit emit = [&](const char* p, size_t n) { text.append(p, n); };
      for (size_t at = 0; at < count; at += piece) encoder.Add(bytes.data() + at, std::min(piece, count - at), emit);
      encoder.Finish(emit);
      EXPECT_EQ(text, EncodeBase64(bytes.data(), count)) << count << " bytes in pieces of " << piece;
      EXPECT_EQ(text.size(), Base64TextSize(count));
    }
  }
}

// A document whose buffers wait for the writer writes the same bytes as one holding
// their text, its size known beforehand: the pictures of large and tiny sizes, text
// with line ends and escapes, groups, a value that looks like the writer's markers.
TEST(Xml, DeferredBuffersWriteTheDomWritersBytes) {
  std::vector<std::vector<uint8_t>> buffers;
  for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(200000), size_t(0), size_t(70000), size_t(5)}) {
    std::vector<uint8_t> b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(i * 7 + count);
    buffers.push_back(b);
  }
  auto build = [&](TNativeXml& doc, bool deferred) {
    if (deferred) doc.DeferBuffers();
    TXmlNode root = doc.Root();
    root.SetAttribute("Index", "3");
    root.WriteString("Text", "a\rb & <c>\r\nd\n");
    root.WriteString("Looks", "orv-buffer-0; orv-buffer-1;");
    for (size_t i = 0; i < buffers.size(); ++i) {
      TXmlNode group = root.NodeNew("Group");
      group.WriteInteger("Size", int64_t(buffers[i].size()));
      TXmlNode data = group.NodeNew("Shape").NodeFindOrCreate("Data");
      const std::vector<uint8_t>& bytes = buffers[i];
      data.NodeFindOrCreate("Buffer").BufferWrite(bytes.size(), [&bytes](const auto& piece) {
        // In uneven pieces, as a stream of blocks hands them over.
        for (size_t at = 0; at < bytes.size(); at += 4099) piece(bytes.data() + at, std::min<size_t>(4099, bytes.size() - at));
      });
      group.WriteString("After", "line\nend");
    }
  };
  for (TXmlFormat format : {xfReadable, xfCompact}) {
    for (TEolStyle eol : {esCRLF, esLF}) {
      TNativeXml plain("PageK"), deferred("PageK");
      for (TNativeXml* doc : {&plain, &deferred}) {
        doc->XmlFormat = format;
        doc->EolStyle = eol;
      }
      build(plain, false);
      build(deferred, true);
      TMemoryStream a, b;
      plain.SaveToStream(a);
      deferred.SaveToStream(b);
      EXPECT_EQ(a.Bytes(), b.Bytes()) << format << " " << eol;
      EXPECT_EQ(deferred.SavedSize(), b.Size());
      EXPECT_EQ(plain.SavedSize(), a.Size());
      // And it reads back with the bytes.
      TNativeXml back;
      b.SetPosition(0);
      back.LoadFromStream(b);
      EXPECT_EQ(back.Root().Nodes(5).NodeByName("Shape").NodeByName("Data").NodeByName("Buffer").BufferRead(), buffers[3]);
    }
  }
  // Pieces that hand over other bytes than the count are refused, never written short.
  TNativeXml wrong("PageK");
  wrong.DeferBuffers();
  const uint8_t two[2] = {1, 2};
  wrong.Root().NodeNew("Buffer").BufferWrite(3, [&](const auto& piece) { piece(two, 2); });
  TMemoryStream out;
  EXPECT_THROW(wrong.SaveToStream(out), EXmlError);
}

}  // namespace orv
