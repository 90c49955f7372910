#include "platform/xml/xml.h"

#include <gtest/gtest.h>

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
  root.WriteString("Text", "a\rb & <c>");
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
  EXPECT_EQ(r.ReadString("Text"), "a\rb & <c>");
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

}  // namespace orv
