#pragma once
// The component that fetches one feed document over HTTP into a caller's stream.

#include <string>

#include "platform/base/Component.h"

class TIdHTTP;
class TStream;

class TRSSRetriever : public TComponent {
 public:
  explicit TRSSRetriever(TComponent* owner);
  ~TRSSRetriever() override;

  const char* ClassName() const override { return "TRSSRetriever"; }

  // GETs URL and writes the reply's body into Stream from its position on, leaving the position
  // at the end of the body; then closes the connection. Raises whatever the fetch raises.
  virtual void Retrieve(std::string URL, TStream* Stream);

 protected:
  // Owned; created with the retriever with its starting settings and never replaced.
  TIdHTTP* HTTPClient = nullptr;
};
