#include "app/io/update_response.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(UpdateResponse, OnlyAnHtmlPageWithStatus200IsFetched) {
  struct Case { int status; std::string type; bool accepted; } cases[] = {
    {200, "text/html", true},
    {200, "text/html; charset=utf-8", true},   // a parameter after the nine characters
    {200, "text/htmlx", true},                 // only the first nine count
    {200, "text/plain", false},
    {200, "TEXT/HTML", false},                 // exactly, as the check always compared
    {200, "text/htm", false},
    {200, "", false},
    {302, "text/html", false},                 // a redirect is not followed
    {404, "text/html", false},
    {0, "text/html", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdatePageAccepted(c.status, c.type), c.accepted) << c.status << " " << c.type;
}

TEST(UpdateResponse, TheBodyIsExactlyADecimalInteger) {
  struct Case { std::string body; std::optional<int> version; } cases[] = {
    {"3001", 3001},
    {"3000", 3000},
    {"+3001", 3001},
    {"-1", -1},
    {"0003001", 3001},
    {"3001\n", std::nullopt},    // a trailing line break is an error
    {"3001\r\n", std::nullopt},
    {" 3001", std::nullopt},
    {"3001 ", std::nullopt},
    {"3.01", std::nullopt},
    {"0x0BB9", std::nullopt},
    {"$BB9", std::nullopt},
    {"", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-3", std::nullopt},
    {"--3", std::nullopt},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},  // past an int
    {"<html>3001</html>", std::nullopt},
    {std::string("30\0" "01", 5), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateVersionOfBody(c.body), c.version) << "\"" << c.body << "\"";
}

TEST(UpdateResponse, ABodyPastTheCapIsNoVersion) {
  // Digits only, so that the length alone decides.
  EXPECT_EQ(UpdateVersionOfBody(std::string(UpdateBodyLimit - 4, '0') + "3001"), 3001);
  EXPECT_EQ(UpdateVersionOfBody(std::string(UpdateBodyLimit - 3, '0') + "3001"), std::nullopt);
}

TEST(UpdateResponse, TheAnswerNeedsThePageAndTheNumber) {
  EXPECT_EQ(UpdateVersion(200, "text/html; charset=utf-8", "3001"), 3001);
  EXPECT_EQ(UpdateVersion(200, "text/plain", "3001"), std::nullopt);
  EXPECT_EQ(UpdateVersion(500, "text/html", "3001"), std::nullopt);
  EXPECT_TRUE(IsNewerVersion(3001));
  EXPECT_FALSE(IsNewerVersion(3000));
}

}  // namespace
}  // namespace orv
