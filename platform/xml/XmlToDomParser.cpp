#include "platform/xml/XmlToDomParser.h"

#include <expat.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Strings.h"
#include "platform/xml/Dom.h"
#include "platform/xml/XmlDeclaration.h"
#include "platform/xml/XmlExceptions.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
// Enough to hold any sensible XML declaration; a document without '>' this early is no XML.
constexpr size_t kDeclarationWindow = 1024 * 1024;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes; 0 at the end.
  virtual size_t Read(char* buffer, size_t n) = 0;
};

class StreamSource : public ByteSource {
 public:
  explicit StreamSource(TStream* stream) : stream_(stream) { stream_->SetPosition(0); }
  size_t Read(char* buffer, size_t n) override {
    const int64_t got = stream_->Read(buffer, static_cast<int64_t>(n));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

 private:
  TStream* stream_;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& fileName) {
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) throw EFOpenError(Format(SFOpenError, fileName.c_str()));
  }
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  size_t Read(char* buffer, size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, n);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) throw EReadError(SReadError);
    }
  }

 private:
  int fd_ = -1;
};

// Turns bytes of another encoding into UTF-8; a byte the encoding does not allow, or a character
// cut off by the end of the document, is a parse error.
class Utf8Converter {
 public:
  explicit Utf8Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw EParserException(SParserError);
  }
  ~Utf8Converter() { iconv_close(cd_); }
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;

  // Appends the UTF-8 of in to out; an incomplete character at the end waits for the next call.
  void Convert(std::string_view in, std::string& out, bool last) {
    pending_.append(in);
    char* inPtr = pending_.data();
    size_t inLeft = pending_.size();
    while (inLeft > 0) {
      const size_t used = out.size();
      out.resize(used + inLeft * 4 + 16);
      char* outPtr = out.data() + used;
      size_t outLeft = out.size() - used;
      const size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.resize(out.size() - outLeft);
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (errno == EINVAL && !last) break;
      throw EParserException(SParserError);
    }
    pending_.erase(0, pending_.size() - inLeft);
    if (last) {
      // Stateful encodings may still owe a shift back to their initial state.
      char tail[16];
      char* outPtr = tail;
      size_t outLeft = sizeof tail;
      if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        throw EParserException(SParserError);
      }
      out.append(tail, sizeof tail - outLeft);
    }
  }

 private:
  iconv_t cd_;
  std::string pending_;
};

class ExpatHandle {
 public:
  ExpatHandle() : parser_(XML_ParserCreate("UTF-8")) {
    if (parser_ == nullptr) throw EOutOfMemory(SOutOfMemory);
  }
  ~ExpatHandle() { XML_ParserFree(parser_); }
  ExpatHandle(const ExpatHandle&) = delete;
  ExpatHandle& operator=(const ExpatHandle&) = delete;
  XML_Parser get() const { return parser_; }

 private:
  XML_Parser parser_;
};

// Builds the tree from expat's events. Exceptions never cross expat: a handler that fails stores
// its exception and stops the parser, and the caller rethrows it.
class DomBuilder {
 public:
  DomBuilder(XML_Parser parser, TdomDocument* document, TXmlToDomParser::TKeepsWhiteSpace keepsWhiteSpace)
      : parser_(parser), document_(document), keepsWhiteSpace_(keepsWhiteSpace) {
    open_.push_back({document, nullptr, keepsWhiteSpace == nullptr});
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OnStartElement, &OnEndElement);
    XML_SetCharacterDataHandler(parser, &OnCharacterData);
    XML_SetCdataSectionHandler(parser, &OnStartCdata, &OnEndCdata);
    XML_SetCommentHandler(parser, &OnComment);
    XML_SetProcessingInstructionHandler(parser, &OnProcessingInstruction);
    XML_SetDoctypeDeclHandler(parser, &OnStartDoctype, &OnEndDoctype);
    // Keeps references to declared internal entities unexpanded: they arrive here as written.
    XML_SetDefaultHandler(parser, &OnDefault);
    XML_SetSkippedEntityHandler(parser, &OnSkippedEntity);
    XML_SetExternalEntityRefHandler(parser, &OnExternalEntityRef);
    // An (empty) foreign DTD makes expat report undeclared entities instead of failing on them.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    XML_UseForeignDTD(parser, XML_TRUE);
  }

  // Throws what the parse ran into; called once expat has reported an error.
  [[noreturn]] void ThrowFailure() const {
    if (error_) std::rethrow_exception(error_);
    throw EParserException(SParserError);
  }

 private:
  struct Open {
    TdomNode* node;
    TdomNode* lastChild;
    bool keepsWhiteSpace;
  };

  static DomBuilder& Self(void* userData) { return *static_cast<DomBuilder*>(userData); }

  template <typename F>
  static void Guard(void* userData, F&& f) {
    DomBuilder& self = Self(userData);
    if (self.error_) return;
    try {
      f(self);
    } catch (const std::bad_alloc&) {
      self.Fail(std::make_exception_ptr(EOutOfMemory(SOutOfMemory)));
    } catch (...) {
      self.Fail(std::current_exception());
    }
  }

  void Fail(std::exception_ptr error) {
    error_ = std::move(error);
    XML_StopParser(parser_, XML_FALSE);
  }

  static void XMLCALL OnStartElement(void* ud, const XML_Char* name, const XML_Char**) {
    Guard(ud, [&](DomBuilder& b) { b.StartElement(name); });
  }
  static void XMLCALL OnEndElement(void* ud, const XML_Char*) {
    Guard(ud, [&](DomBuilder& b) { b.EndElement(); });
  }
  static void XMLCALL OnCharacterData(void* ud, const XML_Char* s, int len) {
    Guard(ud, [&](DomBuilder& b) { b.CharacterData(std::string_view(s, static_cast<size_t>(len))); });
  }
  static void XMLCALL OnStartCdata(void* ud) {
    Guard(ud, [&](DomBuilder& b) { b.StartCdata(); });
  }
  static void XMLCALL OnEndCdata(void* ud) {
    Guard(ud, [&](DomBuilder& b) { b.EndCdata(); });
  }
  static void XMLCALL OnComment(void* ud, const XML_Char* data) {
    Guard(ud, [&](DomBuilder& b) { b.Comment(data); });
  }
  static void XMLCALL OnProcessingInstruction(void* ud, const XML_Char* target, const XML_Char* data) {
    Guard(ud, [&](DomBuilder& b) { b.ProcessingInstruction(target, data); });
  }
  static void XMLCALL OnStartDoctype(void* ud, const XML_Char* name, const XML_Char*, const XML_Char*, int) {
    Guard(ud, [&](DomBuilder& b) { b.StartDoctype(name); });
  }
  static void XMLCALL OnEndDoctype(void* ud) { Self(ud).inDoctype_ = false; }
  static void XMLCALL OnDefault(void* ud, const XML_Char* s, int len) {
    Guard(ud, [&](DomBuilder& b) { b.Default(std::string_view(s, static_cast<size_t>(len))); });
  }
  static void XMLCALL OnSkippedEntity(void* ud, const XML_Char* name, int isParameterEntity) {
    Guard(ud, [&](DomBuilder& b) {
      if (!isParameterEntity) b.EntityReference(name);
    });
  }
  static int XMLCALL OnExternalEntityRef(XML_Parser parser, const XML_Char* context, const XML_Char*,
                                         const XML_Char* systemId, const XML_Char*) {
    DomBuilder& self = Self(XML_GetUserData(parser));
    int status = XML_STATUS_ERROR;
    Guard(&self, [&](DomBuilder& b) { status = b.ExternalEntityRef(context, systemId); });
    return status;
  }

  bool InContent() const { return open_.size() > 1 && !inDoctype_; }

  TdomNode* Append(TdomNodeType type, TdomName* name, std::string_view value = {}) {
    Open& top = open_.back();
    top.lastChild = document_->AppendNode(top.node, top.lastChild, type, name, value);
    return top.lastChild;
  }

  static bool IsPredefinedCharacter(char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
  }

  static bool IsWhiteSpace(std::string_view text) {
    for (const char c : text) {
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
  }

  void FlushText() {
    if (text_.empty()) return;
    if (open_.back().keepsWhiteSpace || !IsWhiteSpace(text_)) Append(ntText_Node, nullptr, text_);
    text_.clear();
  }

  // The input from the start of the current event: the whole markup of a reference is in it.
  std::string_view InputAtEvent() const {
    int offset = 0;
    int size = 0;
    const char* buffer = XML_GetInputContext(parser_, &offset, &size);
    if (buffer == nullptr || offset < 0 || offset > size) return {};
    return std::string_view(buffer + offset, static_cast<size_t>(size - offset));
  }

  // A named reference ("&name;") at the current event, as opposed to a character reference.
  bool AtNamedReference(std::string_view& name) const {
    const std::string_view input = InputAtEvent();
    if (input.size() < 3 || input[0] != '&' || input[1] == '#') return false;
    const size_t semicolon = input.find(';');
    if (semicolon == std::string_view::npos) return false;
    name = input.substr(1, semicolon - 1);
    return true;
  }

  void EntityReference(std::string_view name) {
    if (!InContent()) return;
    FlushText();
    Append(ntEntity_Reference_Node, document_->InternName(name));
  }

  void StartElement(std::string_view name) {
    FlushText();
    TdomNode* element = Append(ntElement_Node, document_->InternName(name));
    open_.push_back({element, nullptr, open_.back().keepsWhiteSpace || keepsWhiteSpace_(name)});
  }

  void EndElement() {
    FlushText();
    open_.pop_back();
  }

  void CharacterData(std::string_view data) {
    if (inCdata_) {
      cdata_.append(data);
      return;
    }
    // Outside the root element only white space can stand, and it leaves no node.
    if (!InContent()) return;
    // The five predefined entities arrive as their character; the markup tells them apart from
    // character references, which belong to the text.
    if (data.size() == 1 && IsPredefinedCharacter(data[0])) {
      std::string_view name;
      if (AtNamedReference(name)) {
        EntityReference(name);
        return;
      }
    }
    text_.append(data);
  }

  void StartCdata() {
    FlushText();
    inCdata_ = true;
    cdata_.clear();
  }

  void EndCdata() {
    inCdata_ = false;
    Append(ntCDATA_Section_Node, nullptr, cdata_);
  }

  // Comments and processing instructions of the internal subset belong to no node.
  void Comment(const char* data) {
    if (inDoctype_) return;
    FlushText();
    Append(ntComment_Node, nullptr, data);
  }

  void ProcessingInstruction(const char* target, const char* data) {
    if (inDoctype_) return;
    FlushText();
    Append(ntProcessing_Instruction_Node, document_->InternName(target), data);
  }

  void StartDoctype(const char* name) {
    Append(ntDocument_Type_Node, document_->InternName(name));
    inDoctype_ = true;
  }

  void Default(std::string_view data) {
    if (!InContent()) return;
    if (data.size() >= 3 && data[0] == '&' && data[1] != '#' && data.back() == ';') {
      EntityReference(data.substr(1, data.size() - 2));
    }
  }

  int ExternalEntityRef(const char* context, const char* systemId) {
    // The foreign DTD we asked for: an empty external subset.
    if (systemId == nullptr) return ParseEmptySubset(context);
    const std::string_view input = InputAtEvent();
    std::string_view name;
    if (AtNamedReference(name)) {
      // A general entity in content: kept as a reference, never read.
      EntityReference(name);
      return XML_STATUS_OK;
    }
    // A parameter entity in the internal subset is neither read nor refused.
    if (!input.empty() && input[0] == '%') return XML_STATUS_OK;
    // The document type declaration's external subset (an RSS 0.91 feed names one on the web):
    // never loaded, read as if empty, so what it would declare stays undeclared.
    return ParseEmptySubset(context);
  }

  int ParseEmptySubset(const char* context) {
    XML_Parser subset = XML_ExternalEntityParserCreate(parser_, context, nullptr);
    if (subset == nullptr) throw EOutOfMemory(SOutOfMemory);
    const XML_Status status = XML_Parse(subset, "", 0, XML_TRUE);
    XML_ParserFree(subset);
    return status == XML_STATUS_OK ? XML_STATUS_OK : XML_STATUS_ERROR;
  }

  XML_Parser parser_;
  TdomDocument* document_;
  TXmlToDomParser::TKeepsWhiteSpace keepsWhiteSpace_;
  std::vector<Open> open_;
  std::string text_;
  std::string cdata_;
  bool inCdata_ = false;
  bool inDoctype_ = false;
  std::exception_ptr error_;
};

// The reading buffers, kept from one parse to the next: reading document after document then
// neither allocates them anew nor fills them with zeros each time.
struct ReadBuffers {
  std::unique_ptr<char[]> chunk{new char[kChunk]};
  std::string prefix;
  std::string text;
};

// Reads the first bytes of the document into prefix: enough to hold its XML declaration whole.
void ReadPrefix(ByteSource& source, char* chunk, std::string& prefix) {
  prefix.clear();
  size_t close = std::string::npos;
  for (;;) {
    const size_t used = prefix.size();
    const size_t got = source.Read(chunk, kChunk);
    if (got == 0) break;
    prefix.append(chunk, got);
    // Only the new bytes are searched: a stream may hand them out one at a time.
    if (close == std::string::npos) close = FindDeclarationEnd(prefix, ">", used);
    // One byte more than the '>' keeps a UTF-16 '>' whole.
    if ((close != std::string::npos && close + 1 < prefix.size()) || prefix.size() >= kDeclarationWindow)
      break;
  }
}

void Feed(XML_Parser parser, DomBuilder& builder, std::string_view text, bool last) {
  // expat takes int lengths.
  constexpr size_t kMaxPiece = 1u << 30;
  do {
    const size_t piece = std::min(text.size(), kMaxPiece);
    const bool final = last && piece == text.size();
    if (XML_Parse(parser, text.data(), static_cast<int>(piece), final ? XML_TRUE : XML_FALSE) !=
        XML_STATUS_OK) {
      builder.ThrowFailure();
    }
    text.remove_prefix(piece);
  } while (!text.empty());
}

// The document in UTF-8, piece by piece, whatever its encoding.
class Utf8Input {
 public:
  Utf8Input(ByteSource& source, ReadBuffers& buffers)
      : source_(source), prefix_(buffers.prefix), chunk_(buffers.chunk.get()) {
    ReadPrefix(source, chunk_, prefix_);
    const XmlEncodingChoice encoding = ChooseXmlEncoding(prefix_);
    prefix_.erase(0, encoding.bomLength);
    if (!encoding.iconvName.empty()) converter_ = std::make_unique<Utf8Converter>(encoding.iconvName);
  }

  // Appends the next piece to out; false when that was the last one. The source is read one
  // piece ahead, so that the last piece is known as such: expat then takes it as the end of the
  // document rather than waiting for more, which spares it a pass over the piece.
  bool Next(std::string& out) {
    if (!prefixTaken_) {
      prefixTaken_ = true;
      Put(prefix_, out, false);
    } else {
      Put(std::string_view(chunk_, ahead_), out, false);
    }
    ahead_ = source_.Read(chunk_, kChunk);
    if (ahead_ == 0) Put({}, out, true);
    return ahead_ != 0;
  }

 private:
  void Put(std::string_view bytes, std::string& out, bool last) {
    if (converter_) {
      converter_->Convert(bytes, out, last);
    } else {
      out.append(bytes);
    }
  }

  ByteSource& source_;
  std::string& prefix_;
  char* chunk_;
  std::unique_ptr<Utf8Converter> converter_;
  size_t ahead_ = 0;
  bool prefixTaken_ = false;
};

// True while text may hold the start of an XML declaration but not yet its end; searched holds
// how much of text was already searched for the end.
bool DeclarationUnfinished(const std::string& text, size_t& searched) {
  constexpr std::string_view kStart = "<?xml";
  const size_t n = std::min(text.size(), kStart.size());
  if (text.compare(0, n, kStart, 0, n) != 0 || text.size() >= kDeclarationWindow) return false;
  const bool ended = FindDeclarationEnd(text, "?>", searched == 0 ? 0 : searched - 1) != std::string::npos;
  searched = text.size();
  return !ended;
}

void BuildDocument(ByteSource& source, TdomDocument* document,
                   TXmlToDomParser::TKeepsWhiteSpace keepsWhiteSpace, ReadBuffers& buffers) {
  Utf8Input input(source, buffers);
  std::string& text = buffers.text;
  text.clear();
  bool more = input.Next(text);
  size_t searched = 0;
  while (more && DeclarationUnfinished(text, searched)) more = input.Next(text);

  // expat turns off what keeps undeclared entities as references when a document stands alone,
  // and here they stay references in every document, so expat sees blanks in place of standalone.
  const XmlDeclaration declaration = ReadXmlDeclaration(text);
  if (declaration.found && declaration.standaloneLength > 0) {
    text.replace(declaration.standaloneAt, declaration.standaloneLength, declaration.standaloneLength, ' ');
  }

  ExpatHandle expat;
  DomBuilder builder(expat.get(), document, keepsWhiteSpace);
  for (;;) {
    Feed(expat.get(), builder, text, !more);
    text.clear();
    if (!more) break;
    more = input.Next(text);
  }
}

TdomDocument* Parse(TDomImplementation* domImpl, ByteSource& source, std::string systemId,
                    TXmlToDomParser::TKeepsWhiteSpace keepsWhiteSpace, ReadBuffers& buffers) {
  if (domImpl == nullptr) throw ENot_Supported_Err(SNotSupportedErr);
  TdomDocument* document = domImpl->createEmptyDocument();
  try {
    document->SetSystemId(std::move(systemId));
    GuardMemory([&] { BuildDocument(source, document, keepsWhiteSpace, buffers); });
  } catch (...) {
    domImpl->freeDocument(document);
    throw;
  }
  return document;
}

}  // namespace

struct TXmlToDomParser::Workspace : ReadBuffers {};

TXmlToDomParser::TXmlToDomParser(TComponent* owner)
    : TComponent(owner), workspace_(std::make_unique<Workspace>()) {}

TXmlToDomParser::~TXmlToDomParser() = default;

TdomDocument* TXmlToDomParser::streamToDom(TStream* stream) {
  StreamSource source(stream);
  return Parse(domImpl_, source, {}, keepsWhiteSpace_, *workspace_);
}

TdomDocument* TXmlToDomParser::fileToDom(const std::string& fileName) {
  FileSource source(fileName);
  return Parse(domImpl_, source, fileName, keepsWhiteSpace_, *workspace_);
}
