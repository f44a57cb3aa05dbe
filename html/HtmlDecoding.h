// The bytes of an HTML document in UTF-8, decoded as the window's toolkit
// decodes the clipboard's HTML before the reader sees it (Qt's
// QMimeData::html()), so that the filter reads a file as the window reads
// the same bytes: a byte order mark decides (UTF-8, UTF-16, UTF-32); then a
// "charset=" after the first "meta " in the first 1,024 bytes, up to a
// quote, ">" or "/", names the encoding; otherwise, and where the name is
// none that iconv knows, UTF-8. One exception: a document that names
// UTF-16 or UTF-32 there but holds no byte order mark is read as UTF-8, as
// the HTML standard has it, since its "meta" was readable as ASCII.
#pragma once

#include <string>
#include <string_view>

// Bytes themselves where they are UTF-8 already, otherwise Decoded holding
// their UTF-8; bytes that the encoding cannot read become U+FFFD.
std::string_view HtmlInUtf8(std::string_view Bytes, std::string& Decoded);

// The encoding that a document's "meta" names, lower-cased; empty where it
// names none.
std::string DeclaredEncoding(std::string_view Bytes);
