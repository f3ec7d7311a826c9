#pragma once
// Shared by the application's tests: feed documents from fixture files, replies of the loopback
// feed server, and a bounded wait for modal loops.

#include <QCoreApplication>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "testkit/ScriptedServer.h"
#include "tests/ui/UiTestSupport.h"

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TARVIS_TEST_DATA) + "/app/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A successful reply carrying body.
inline TScriptedExchange FeedReply(const std::string& body) {
  TScriptedExchange exchange;
  exchange.reply =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  return exchange;
}

inline TScriptedExchange NotFoundReply() {
  TScriptedExchange exchange;
  exchange.reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  return exchange;
}

// Runs step from the event loop as soon as the loop (a modal dialog's, say) runs. Should the
// dialog stay open, every modal loop is ended after a few seconds so that a test fails rather
// than hangs.
inline void WhenLoopRuns(QObject* context, std::function<void()> step) {
  QTimer::singleShot(0, context, std::move(step));
  QTimer::singleShot(5000, context, [] {
    ADD_FAILURE() << "a modal loop was still running after 5 s";
    QCoreApplication::exit(99);
  });
}
