/*
 * Implements Shape by writing each child of a node in turn, separated by blanks, with Write
 * choosing a form by node type and recursing into elements through Shape.
 */
#include "XmlTestSupport.h"

namespace {

void Write(const TdomNode* node, std::string& out) {
  const std::string value(node->nodeValue());
  switch (node->nodeType()) {
    case ntElement_Node:
      out += node->nodeName() + "[" + Shape(node) + "]";
      break;
    case ntText_Node:
      out += "\"" + value + "\"";
      break;
    case ntCDATA_Section_Node:
      out += "cdata\"" + value + "\"";
      break;
    case ntEntity_Reference_Node:
      out += "&" + node->nodeName() + ";";
      // A reference that has gained children is marked, so a test sees any expansion in its
      // expected string.
      if (node->hasChildNodes()) out += "[children!]";
      break;
    case ntComment_Node:
      out += "<!--" + value + "-->";
      break;
    case ntProcessing_Instruction_Node:
      out += "<?" + node->nodeName() + " " + value + "?>";
      break;
    case ntDocument_Type_Node:
      out += "!DOCTYPE " + node->nodeName();
      break;
    // Any other node type prints as ? followed by its name.
    default:
      out += "?" + node->nodeName();
  }
}

}  // namespace

std::string Shape(const TdomNode* node) {
  std::string out;
  for (const TdomNode* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!out.empty()) out += ' ';
    Write(child, out);
  }
  return out;
}
