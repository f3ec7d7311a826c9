#pragma once
// The application object: the program's title, its forms and the default handling of an
// exception that leaves a user action. Qt itself must never see an exception, so every handler
// that Qt calls runs behind Guarded, which hands a failure to the application object.

#include <QApplication>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Component.h"

class QWidget;
class QIcon;

class TApplication : public TComponent {
 public:
  // Needs the QApplication to exist; becomes the process's Application until it is freed.
  TApplication();
  // Frees the forms, the last created first, then the components it owns.
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }

  void Initialize();

  // Captions the message boxes of HandleException.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string value);
  void SetIcon(const QIcon& icon);

  // Creates a hidden, top-level form that lives until the application object is freed. The
  // first form created becomes the main form: closing it ends Run.
  template <typename T>
  T* CreateForm() {
    T* form = new T(nullptr);
    AddForm(form);
    return form;
  }
  QWidget* MainForm() const { return mainForm_; }

  // Shows the main form and dispatches events until the main form is closed.
  void Run();

  // The default handling of an exception that leaves a user action: its message in a box
  // captioned with the title; the program carries on.
  void HandleException(std::exception_ptr error);

 private:
  void AddForm(QWidget* form);

  std::string title_;
  QWidget* mainForm_ = nullptr;
  std::vector<QWidget*> forms_;
};

// The one application object, or nullptr outside a running program.
extern TApplication* Application;

// Shows error the way the application object does (captioned "" when there is none).
void ShowExceptionBox(std::exception_ptr error);

// Runs f; an exception that leaves it is shown by the default handling instead of reaching Qt.
template <typename F>
void Guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    ShowExceptionBox(std::current_exception());
  }
}

// The last resort for a failure before the message loop runs: an "Application Error" box that
// names the exception's class, the module and the code address (the caller's, since a C++
// exception does not record where it was thrown), and the message.
void ShowLastResortBox(std::exception_ptr error);

// The text of that box, from "Exception %s in module %s at %p.\n%s%s".
std::string LastResortText(std::exception_ptr error, const std::string& module, const void* address);

// A QApplication that keeps an exception from crossing Qt's event dispatch: whatever escapes an
// event handler is shown by the default handling and the event counts as unhandled.
class TQtApplication : public QApplication {
 public:
  TQtApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
