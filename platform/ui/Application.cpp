/*
 * Implements the application object and the reporting of exceptions around it. Forms register
 * through AddForm, and the first becomes the main form, whose watcher ends the event loop once it
 * has really closed. An escaping exception goes through TQtApplication::notify or Guarded into
 * ShowExceptionBox, or, before the loop runs, into ShowLastResortBox; both turn it into text
 * through Describe.
 */
#include "platform/ui/Application.h"

#include <cxxabi.h>

#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <cinttypes>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/base/Exception.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/ui/MessageBox.h"

TApplication* Application = nullptr;

namespace {

// The buffer that __cxa_demangle allocates is released with std::free; when demangling fails, the
// raw name is returned instead.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

struct Described {
  std::string className;
  std::string message;
};

// Rethrows to learn the exception's kind: the engine's own Exception gives its class name and
// message, a standard exception its demangled dynamic type and what(), anything else fixed texts.
Described Describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  } catch (const std::exception& e) {
    return {Demangle(typeid(e).name()), e.what()};
  } catch (...) {
    return {"Exception", "Unknown exception"};
  }
}

// Ends the message loop once the main form has really gone: a close that something refused
// leaves it visible.
class MainFormWatcher : public QObject {
 public:
  explicit MainFormWatcher(QWidget* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Close) {
      // Checked on a zero-delay timer, after the close event has been handled, since only then is
      // it known whether the close was accepted.
      QTimer::singleShot(0, this, [this] {
        if (!form_->isVisible()) QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  QWidget* form_;
};

}  // namespace

TApplication::TApplication() : TComponent(nullptr) { Application = this; }

// Freed newest first; the main form is among them, so its pointer is cleared afterwards.
TApplication::~TApplication() {
  while (!forms_.empty()) {
    QWidget* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  mainForm_ = nullptr;
  DestroyComponents();
  // The global is cleared only while it still points here.
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // Only the main form ends the program; a message box closed before the loop runs must not.
  QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::SetTitle(std::string value) {
  title_ = std::move(value);
  QApplication::setApplicationName(QString::fromStdString(title_));
}

void TApplication::SetIcon(const QIcon& icon) { QApplication::setWindowIcon(icon); }

void TApplication::AddForm(QWidget* form) {
  forms_.push_back(form);
  if (mainForm_ == nullptr) {
    mainForm_ = form;
    // The watcher is a child of the form, so it is freed with the form.
    form->installEventFilter(new MainFormWatcher(form));
  }
}

void TApplication::Run() {
  // With no form there is nothing to show, and the loop is never entered.
  if (mainForm_ == nullptr) return;
  mainForm_->show();
  QApplication::exec();
}

void TApplication::HandleException(std::exception_ptr error) {
  TMessageBoxRequest request;
  request.Caption = title_;
  request.Text = Describe(error).message;
  request.DlgType = mtError;
  ShowMessageBox(request);
}

void ShowExceptionBox(std::exception_ptr error) {
  try {
    if (Application != nullptr) {
      Application->HandleException(error);
    } else {
      ShowMessageBox({"", Describe(error).message, mtError, false});
    }
  } catch (...) {
    // A box that cannot be shown leaves nothing else to tell the user with.
  }
}

std::string LastResortText(std::exception_ptr error, const std::string& module, const void* address) {
  const Described d = Describe(error);
  // A message already ending in a full stop gets none added: "Bad value." stays, "Bad value"
  // becomes "Bad value.".
  const bool endsWithStop = !d.message.empty() && d.message.back() == '.';
  // The box's %p: bare upper-case hexadecimal, padded with zeros to the pointer's width.
  const std::string where =
      Format("%0*" PRIXPTR, static_cast<int>(sizeof(void*) * 2), reinterpret_cast<uintptr_t>(address));
  return Format("Exception %s in module %s at %s.\n%s%s", d.className.c_str(), module.c_str(), where.c_str(),
                d.message.c_str(), endsWithStop ? "" : ".");
}

__attribute__((noinline)) void ShowLastResortBox(std::exception_ptr error) {
  // noinline keeps this function its own frame, so the return address lies in the caller rather
  // than in code this was folded into.
  const void* address = __builtin_extract_return_addr(__builtin_return_address(0));
  std::string module = ExecutableFileName();
  // Keeps only the file name by cutting the length of its folder part off the front.
  module = module.substr(ExtractFilePath(module).size());
  try {
    ShowMessageBox({"Application Error", LastResortText(error, module, address), mtError, false});
  } catch (...) {
  }
}

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowExceptionBox(std::current_exception());
    // The exception has been shown; false tells Qt the event was not handled.
    return false;
  }
}
