/*
 * Creates one HTTP client with the retriever, deletes it on destruction, and fetches each URL
 * through it.
 */
#include "feeds/RSSRetrieverUnit.h"

#include "platform/http/IdHTTP.h"

TRSSRetriever::TRSSRetriever(TComponent* owner) : TComponent(owner) { HTTPClient = new TIdHTTP(this); }

TRSSRetriever::~TRSSRetriever() {
  delete HTTPClient;
  HTTPClient = nullptr;
}

void TRSSRetriever::Retrieve(std::string URL, TStream* Stream) {
  HTTPClient->Get(URL, Stream);
  // Runs only when Get returns, so a fetch that raises skips the disconnect.
  HTTPClient->Disconnect();
}
