#pragma once
// What the About box and hyperlink label tests share: one widget application for the whole
// executable, and a recorder that catches the links handed to the opener.

#include <QApplication>
#include <string>
#include <vector>

#include "platform/ui/OpenLink.h"

inline void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "about_ui_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Records every link opened while it lives, and restores the real opener afterwards.
class TLinkRecorder {
 public:
  TLinkRecorder() {
    SetLinkOpener([this](const std::string& link) { Links.push_back(link); });
  }
  ~TLinkRecorder() { SetLinkOpener({}); }
  TLinkRecorder(const TLinkRecorder&) = delete;
  TLinkRecorder& operator=(const TLinkRecorder&) = delete;

  std::vector<std::string> Links;
};
