// The converter renders every node with its standard HTML except links: before rendering, each
// link becomes its own opening tag (raw inline HTML), its children, and "</a>". Links inside an
// image description stay, so the image's alt text keeps only their text.
#include "markdown.hpp"
#include "markdown_budget.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace larkspan {

namespace {

// Used for parsing and rendering alike. Without the unsafe flag the renderer leaves out raw HTML,
// and with it the link tags that replace_link puts into the tree.
constexpr int kOptions = CMARK_OPT_UNSAFE;  // soft breaks stay line feeds; no smart punctuation

// Looked up by name in parse_markdown; a name the library does not know is skipped.
constexpr const char* kExtensions[] = {"strikethrough", "table", "autolink", "tasklist"};

struct ParserDeleter {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
// Freeing a node frees its whole subtree, so the document's owner also frees the nodes that
// replace_link inserts.
struct NodeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};
struct CharsDeleter {
  void operator()(char* text) const { std::free(text); }
};

// Works in one pass, so the "&" of an entity it has just written is not escaped again. The single
// quote stays as it is: an attribute holding this text needs double quotes.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Looks at every ancestor, since emphasis or other inline nodes may stand between the image and
// the link.
bool inside_image(cmark_node* node) {
  for (cmark_node* up = cmark_node_parent(node); up; up = cmark_node_parent(up)) {
    if (cmark_node_get_type(up) == CMARK_NODE_IMAGE) return true;
  }
  return false;
}

// The node keeps its own copy of the text, so a temporary string will do. The caller must insert
// the node into a tree, which then owns it.
cmark_node* raw_html(const std::string& html) {
  cmark_node* node = cmark_node_new(CMARK_NODE_HTML_INLINE);
  cmark_node_set_literal(node, html.c_str());
  return node;
}

// Replaces one link with its opening tag, its children and the closing tag.
void replace_link(cmark_node* link) {
  const char* url = cmark_node_get_url(link);
  const char* title = cmark_node_get_title(link);
  cmark_node* open = raw_html(render_link_open(url ? url : "", title ? title : ""));
  cmark_node_insert_before(link, open);
  // Moves along with each insertion so that the children keep their order: a link holding A and B
  // becomes open tag, A, B, "</a>".
  cmark_node* last = open;
  while (cmark_node* child = cmark_node_first_child(link)) {
    cmark_node_unlink(child);
    cmark_node_insert_after(last, child);
    last = child;
  }
  cmark_node_insert_after(last, raw_html("</a>"));
  // Must come after the children have moved out, because freeing the link would free them too.
  cmark_node_free(link);  // unlinks it
}

// Collects first and replaces afterwards: replacing a link frees its node, which the iterator may
// still need for its next step.
void rewrite_links(cmark_node* document) {
  std::vector<cmark_node*> links;
  std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document));
  for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter.get());
    // A link is reported on entering and on leaving; taking both would replace, and free, it
    // twice.
    if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_LINK && !inside_image(node)) {
      links.push_back(node);
    }
  }
  iter.reset();
  for (cmark_node* link : links) replace_link(link);
}

}  // namespace

// "%" passes through, so "a%20b" stays as it is while "a b" becomes "a%20b". A double quote
// becomes "%22" and cannot end the attribute.
std::string escape_href(std::string_view url) {
  static constexpr char hex[] = "0123456789ABCDEF";
  auto safe = [](unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
      case '-': case '_': case '.': case '+': case '!': case '*': case '(': case ')': case ',':
      case '%': case '#': case '@': case '?': case '=': case ';': case ':': case '/': case '$':
      case '~':
        return true;
      default:
        return false;
    }
  };
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 as well:
    // byte 0xC3 is written "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (safe(c)) out += ch;
    else if (c == '&') out += "&amp;";
    else if (c == '\'') out += "&#x27;";
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string render_link_open(std::string_view url, std::string_view title) {
  std::string tag = "<a href=\"" + escape_href(url) + "\"";
  if (!title.empty()) tag += " title=\"" + escape_html(title) + "\"";
  tag += " class=\"external-link\" target=\"_blank\" rel=\"noopener noreferrer\">";
  return tag;
}

std::string preformatted(std::string_view text) { return "<pre>" + escape_html(text) + "</pre>\n"; }

std::string parse_markdown(std::string_view markdown) {
  if (!within_markdown_budget(markdown)) return preformatted(markdown);
  // Registration changes state shared by the whole process, and several workers may arrive here at
  // once.
  static std::once_flag registered;
  std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });

  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(kOptions));
  for (const char* name : kExtensions) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
  }
  cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
  // The parser must outlive this step, since rendering still reads its list of extensions.
  std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
  rewrite_links(document.get());
  std::unique_ptr<char, CharsDeleter> html(
      cmark_render_html(document.get(), kOptions, cmark_parser_get_syntax_extensions(parser.get())));
  if (!html) return std::string();
  std::string_view out(html.get());
  // The budget check only estimated the size; this one measures it. An input of 200,000 bytes may
  // give 4,000,000 bytes, one of 1,000 bytes 2 MiB.
  if (out.size() > markdown_output_limit(markdown.size())) return preformatted(markdown);
  return std::string(out);
}

}  // namespace larkspan
