// Reading a call from the page: every message that names its token and call id gets an answer,
// and nothing nested deeper than the limit is built.
#include <gtest/gtest.h>

#include "platform/page_message.hpp"

namespace {

using platform::Json;
using platform::read_page_message;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string envelope(const std::string& args) {
  return R"({"token":"t0k","id":7,"cmd":"plugin:store|set","args":)" + args + "}";
}

TEST(PageMessage, ReadsTheEnvelopeAndItsArguments) {
  auto message = read_page_message(envelope(R"({"key":"a","value":"x\u0000y"})"));
  EXPECT_EQ(message.token, "t0k");
  EXPECT_EQ(message.id, 7u);
  EXPECT_EQ(message.command, "plugin:store|set");
  ASSERT_TRUE(message.args) << message.args.error();
  EXPECT_EQ((*message.args)["value"].get<std::string>(), std::string("x\0y", 3));  // NUL is data

  for (const char* args : {"[1]", "\"text\"", "null"}) {
    auto other = read_page_message(envelope(args));
    ASSERT_TRUE(other.args) << args;
    EXPECT_EQ(*other.args, Json::object()) << args;
  }
  auto without = read_page_message(R"({"token":"t0k","id":1,"cmd":"c"})");
  ASSERT_TRUE(without.args);
  EXPECT_EQ(*without.args, Json::object());
}

// Faults after the token and id: the call is answered with a reason in the "invalid args" family.
TEST(PageMessage, NamesWhyArgumentsCannotBeRead) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {envelope(R"({"key":"a","value":"\ud83d"})"),
       "invalid args `value` for command `plugin:store|set`: parse error at line 1, column 81: a string holds a "
       "lone UTF-16 surrogate (half of a character)"},
      {envelope(R"({"value":"\ude00 alone"})"),
       "invalid args `value` for command `plugin:store|set`: parse error at line 1, column 70: a string holds a "
       "lone UTF-16 surrogate (half of a character)"},
      {envelope(R"({"value":)" + nested(10000) + "}"),
       "invalid args `value` for command `plugin:store|set`: nesting deeper than 512 levels"},
      {envelope(nested(600)), "invalid args for command `plugin:store|set`: nesting deeper than 512 levels"},
      {envelope(R"({"a":1,"a":2})"), "invalid args `a` for command `plugin:store|set`: duplicate field `a`"},
      {R"({"token":"t0k","id":7,"cmd":"c","args":{"text":"cut)",
       "invalid args `text` for command `c`: parse error at line 1, column 52: syntax error while parsing value - "
       "invalid string: missing closing quote"},
  };
  for (const auto& c : cases) {
    auto message = read_page_message(c.text);
    EXPECT_EQ(message.token, "t0k") << c.error;
    EXPECT_EQ(message.id, 7u) << c.error;
    ASSERT_FALSE(message.args) << c.error;
    EXPECT_EQ(message.args.error(), c.error);
  }
}

// The library's error text quotes everything it read of the faulty token: for a long string that
// would send megabytes back to the page.
TEST(PageMessage, KeepsTheReasonShortForALongFaultyString) {
  auto message = read_page_message(envelope(R"({"text":")" + std::string(1 << 20, 'a') + "\x01\"}"));
  ASSERT_FALSE(message.args);
  EXPECT_LT(message.args.error().size(), 300u) << message.args.error().substr(0, 300);
  EXPECT_EQ(message.args.error().rfind("invalid args `text` for command `plugin:store|set`: parse error", 0), 0u);
}

TEST(PageMessage, KeepsNestingUpToTheLimit) {
  // The envelope and the arguments are two levels; the value may use the other 510.
  auto message = read_page_message(envelope(R"({"value":)" + nested(510) + "}"));
  ASSERT_TRUE(message.args) << message.args.error();
  auto deeper = read_page_message(envelope(R"({"value":)" + nested(511) + "}"));
  EXPECT_FALSE(deeper.args);
}

// A message that cannot be tied to a call carries nothing to answer.
TEST(PageMessage, HasNoCallToAnswerWithoutTokenAndId) {
  for (std::string text : {std::string("not json"), std::string(R"({"args":{"x":"\ud83d"},"token":"t0k","id":7})"),
                           std::string(R"({"token":"t0k","args":)") + nested(10000) + "}", std::string("[1,2]")}) {
    auto message = read_page_message(text);
    EXPECT_FALSE(message.token && message.id) << text.substr(0, 60);
  }
}

}  // namespace
