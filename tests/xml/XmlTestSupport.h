#pragma once
// Helpers shared by the XML tests: parsing a literal and writing a tree as a compact string.

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Stream.h"
#include "platform/xml/Dom.h"
#include "platform/xml/XmlToDomParser.h"

// A stream that hands out at most `piece` bytes per read, as a slow network would.
class TrickleStream : public TStringStream {
 public:
  TrickleStream(std::string data, int64_t piece) : TStringStream(std::move(data)), piece_(piece) {}
  int64_t Read(void* buffer, int64_t count) override {
    return TStringStream::Read(buffer, std::min(count, piece_));
  }

 private:
  int64_t piece_;
};

// A DOM implementation with an XML parser building in it.
struct XmlFixture {
  XmlFixture() : impl(new TDomImplementation(&owner)), parser(new TXmlToDomParser(&owner)) {
    parser->SetDOMImpl(impl);
  }
  TdomDocument* Parse(std::string_view xml, int64_t piece = INT64_MAX) {
    TrickleStream stream{std::string(xml), piece};
    return parser->streamToDom(&stream);
  }

  TComponent owner{nullptr};
  TDomImplementation* impl;
  TXmlToDomParser* parser;
};

// The children of node as a compact string: elements as name[children], texts quoted, CDATA
// sections as cdata"…", references as &name;, comments as <!--…-->, processing instructions as
// <?target data?>, the document type as !DOCTYPE name; siblings separated by blanks.
std::string Shape(const TdomNode* node);
