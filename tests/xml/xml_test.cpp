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

}  // namespace orv
