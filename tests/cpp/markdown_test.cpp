// Markdown rendering: GitHub extensions, raw HTML passed through, and links that open outside.
#include <gtest/gtest.h>

#include <cmark-gfm.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "markdown.hpp"

namespace {

using larkspan::parse_markdown;

// Compared as plain text, so the order of the attributes and the leading space, which parts them
// from the href or title before them, both count.
constexpr const char* kLinkAttributes = R"( class="external-link" target="_blank" rel="noopener noreferrer")";

TEST(Markdown, RendersTheCasesTheFrontEndReliesOn) {
  struct Case {
    const char* markdown;
    std::string html;
  } cases[] = {
      {"[x](a.html \"t\")", std::string("<p><a href=\"a.html\" title=\"t\"") + kLinkAttributes + ">x</a></p>\n"},
      {"[x](a.html \"\")", std::string("<p><a href=\"a.html\"") + kLinkAttributes + ">x</a></p>\n"},
      {"[x](a.html)", std::string("<p><a href=\"a.html\"") + kLinkAttributes + ">x</a></p>\n"},
      {"see www.example.com now",
       std::string("<p>see <a href=\"http://www.example.com\"") + kLinkAttributes + ">www.example.com</a> now</p>\n"},
      {"<https://e.org/a?b=1&c=2>",
       std::string("<p><a href=\"https://e.org/a?b=1&amp;c=2\"") + kLinkAttributes + ">https://e.org/a?b=1&amp;c=2</a></p>\n"},
      {"[**bold** `code`](u \"a \\\"q\\\" & <b>\")",
       std::string("<p><a href=\"u\" title=\"a &quot;q&quot; &amp; &lt;b&gt;\"") + kLinkAttributes +
           "><strong>bold</strong> <code>code</code></a></p>\n"},
      {"~~gone~~", "<p><del>gone</del></p>\n"},
      {"- [ ] open\n- [x] done",
       "<ul>\n<li><input type=\"checkbox\" disabled=\"\" /> open</li>\n"
       "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n</ul>\n"},
      {"| a | b |\n|---|---|\n| 1 | 2 |",
       "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td>2</td>\n"
       "</tr>\n</tbody>\n</table>\n"},
      {"<script>alert(1)</script>", "<script>alert(1)</script>\n"},
      {"a <span onclick=\"x()\">b</span>", "<p>a <span onclick=\"x()\">b</span></p>\n"},
      {"one\ntwo", "<p>one\ntwo</p>\n"},
      {"\"quotes\" -- dashes...", "<p>&quot;quotes&quot; -- dashes...</p>\n"},
      {"[js](javascript:alert(1))", std::string("<p><a href=\"javascript:alert(1)\"") + kLinkAttributes + ">js</a></p>\n"},
      {"![alt [in](u)](i.png)", "<p><img src=\"i.png\" alt=\"alt in\" /></p>\n"},
      {"^sup^ [^1]", "<p>^sup^ [^1]</p>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_markdown(c.markdown), c.html) << c.markdown;
}

// The href escaping must match the converter's own, character for character.
TEST(Markdown, EscapesAddressesAsTheConverterDoes) {
  std::string url;
  // Covers the printable ASCII characters after the space, 0x21 to 0x7e. The address is put
  // between angle brackets below, where < or > would end it early and a backslash would escape the
  // character after it.
  for (int c = 0x21; c < 0x7f; ++c) {
    if (c != '<' && c != '>' && c != '\\') url += static_cast<char>(c);
  }
  // Two bytes above 0x7f, one character in UTF-8, so that non-ASCII input is compared as well.
  url += "\xc3\xa9";
  std::string markdown = "[x](<" + url + ">)";
  char* plain = cmark_markdown_to_html(markdown.c_str(), markdown.size(), CMARK_OPT_UNSAFE);
  // The converter hands over a buffer that the caller must free, so the text is copied before the
  // free.
  std::string expected(plain);
  std::free(plain);
  // The 6 skips the length of href=" and lands on the first character of the address. The next
  // plain quote ends it, because a quote within the address is written in escaped form.
  auto start = expected.find("href=\"") + 6;
  auto converter_href = expected.substr(start, expected.find('"', start) - start);
  EXPECT_EQ(larkspan::escape_href(url), converter_href);
}

// A file that cannot be opened gives an empty string and no error, so callers have to check for
// that themselves.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(LARKSPAN_TEST_FIXTURES) + "/markdown/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page-side converter that the browser tests use is checked against the same two files.
TEST(Markdown, RendersTheSharedFixtureAsRecorded) {
  auto markdown = read_fixture("parity.md");
  // Without this check, two unreadable files could compare as equal and the test would pass on
  // nothing.
  ASSERT_FALSE(markdown.empty());
  EXPECT_EQ(parse_markdown(markdown), read_fixture("parity.html"));
}

TEST(Markdown, RendersLargeInputWhole) {
  std::string markdown;
  for (int i = 0; i < 20000; ++i) markdown += "- item [link](u" + std::to_string(i) + ") ~~x~~\n";
  auto html = parse_markdown(markdown);
  EXPECT_NE(html.find("href=\"u19999\""), std::string::npos);
  // The first link in the output must be that of item 0. Together with the search for u19999, this
  // shows that both ends of the list are there.
  EXPECT_EQ(html.find("<a href"), html.find("<a href=\"u0\""));
}

}  // namespace
