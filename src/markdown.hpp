#pragma once
// Markdown to HTML for the page's messages (GitHub Flavored Markdown: tables, strikethrough,
// autolinks, task lists). Raw HTML passes through unchanged: the page sanitises what it shows.
// Every link opens outside the application. Safe from any thread.

#include <string>
#include <string_view>

namespace larkspan {

std::string parse_markdown(std::string_view markdown);

// The opening tag written for a link: href (escaped as an address), title (only when not
// empty, escaped as text), class "external-link", target "_blank", rel "noopener noreferrer".
std::string render_link_open(std::string_view url, std::string_view title);

// Address escaping as the converter writes href values: characters safe in an address stay,
// "&" and "'" become entities, everything else is percent-encoded.
std::string escape_href(std::string_view url);

}  // namespace larkspan
