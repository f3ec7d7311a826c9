#pragma once
// Reading a document's XML declaration and the bytes in front of it, before expat sees them.

#include <cstddef>
#include <string>
#include <string_view>

// What the declaration at the start of a text says; found is false when the text does not start
// with a declaration that follows the XML grammar (expat then judges the text itself).
struct XmlDeclaration {
  bool found = false;
  std::string encoding;  // as written; empty when not given
  // Where the standalone pseudo-attribute stands (name to closing quote); length 0 when absent.
  size_t standaloneAt = 0;
  size_t standaloneLength = 0;
  size_t end = 0;  // just past "?>"
};

XmlDeclaration ReadXmlDeclaration(std::string_view text);

// Finds what in text from position from on, as std::string_view::find does. The declaration's end
// is searched for while the document arrives, perhaps a byte at a time, so each search is to take
// up where the last one stopped; the bytes it looked at are counted for the tests to check that.
size_t FindDeclarationEnd(std::string_view text, std::string_view what, size_t from);

// How many bytes FindDeclarationEnd has looked at on this thread so far.
size_t DeclarationBytesSearched();

// How a document's bytes are to be turned into UTF-8.
struct XmlEncodingChoice {
  std::string iconvName;  // empty for UTF-8, which expat checks itself
  size_t bomLength = 0;   // byte-order mark to skip
};

// The encoding of a document from its first bytes: a UTF-16 byte-order mark in either order, a
// UTF-8 one, else the encoding the declaration names when iconv knows it, else UTF-8. prefix holds
// the declaration whole when there is one.
XmlEncodingChoice ChooseXmlEncoding(std::string_view prefix);
