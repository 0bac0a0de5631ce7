#pragma once
// Markdown to HTML for the page's messages (GitHub Flavored Markdown: tables, strikethrough,
// autolinks, task lists). Raw HTML passes through unchanged: the page sanitises what it shows.
// Every link opens outside the application. Safe from any thread; slow enough on large input
// that callers run it on a worker, never on the main thread.

#include <string>
#include <string_view>

namespace larkspan {

// Input that would cost too much (see markdown_budget.hpp), or whose HTML passes the output
// limit, comes back as its text escaped inside a `pre` block.
std::string parse_markdown(std::string_view markdown);

// The text escaped inside a `pre` block.
std::string preformatted(std::string_view text);

// The opening tag written for a link: href (escaped as an address), title (only when not
// empty, escaped as text), class "external-link", target "_blank", rel "noopener noreferrer".
std::string render_link_open(std::string_view url, std::string_view title);

// Address escaping as the converter writes href values: characters safe in an address stay,
// "&" and "'" become entities, everything else is percent-encoded.
std::string escape_href(std::string_view url);

}  // namespace larkspan
