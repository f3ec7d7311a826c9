#pragma once
// The XML parser component: reads a stream or a file into a new document of its DOM
// implementation. Tokenising and well-formedness are expat's; the tree is ours.
//
// Nothing a document says makes it read another file or the network: external entities and
// document type subsets are never loaded.

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Component.h"

class TDomImplementation;
class TdomDocument;
class TStream;

class TXmlToDomParser : public TComponent {
 public:
  explicit TXmlToDomParser(TComponent* owner);
  ~TXmlToDomParser() override;

  TDomImplementation* DOMImpl() const { return domImpl_; }
  void SetDOMImpl(TDomImplementation* domImpl) { domImpl_ = domImpl; }

  // Tells by an element's name whether text inside it (at any depth) that is white space alone
  // is kept. Unset (the default), every element keeps it. A reader that uses the text of some
  // elements only names them, and white space between markup elsewhere leaves no node.
  using TKeepsWhiteSpace = bool (*)(std::string_view elementName);
  TKeepsWhiteSpace KeepsWhiteSpace() const { return keepsWhiteSpace_; }
  void SetKeepsWhiteSpace(TKeepsWhiteSpace keepsWhiteSpace) { keepsWhiteSpace_ = keepsWhiteSpace; }

  // The whole stream from its first byte (the position is set to 0 first) as a new document of
  // DOMImpl. XML that is not well-formed raises EParserException "Parser error." and leaves no
  // document behind. A document type declaration's external subset is read as if it were empty,
  // with or without standalone="yes": what it would declare stays undeclared.
  virtual TdomDocument* streamToDom(TStream* stream);
  // The same for a whole file, whose name becomes the document's system identifier; a file that
  // cannot be opened raises EFOpenError "Cannot open file %s".
  virtual TdomDocument* fileToDom(const std::string& fileName);

  const char* ClassName() const override { return "TXmlToDomParser"; }

 private:
  // The reading buffers, kept from one parse to the next.
  struct Workspace;

  TDomImplementation* domImpl_ = nullptr;
  TKeepsWhiteSpace keepsWhiteSpace_ = nullptr;
  std::unique_ptr<Workspace> workspace_;
};
