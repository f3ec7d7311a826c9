#pragma once
// Modal message boxes of the program: the exception box, the last-resort start-up box and
// confirmations. Every box goes through one function, so that tests can answer them without a
// window ever being left open.

#include <functional>
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

struct TMessageBoxRequest {
  std::string Caption;
  std::string Text;
  TMsgDlgType DlgType = mtError;
  // OK alone, or OK and Cancel.
  bool WithCancel = false;
};

// Shows the box modally, its text as plain text whatever it holds, and answers mrOk or mrCancel
// (closing the box counts as Cancel when it has a Cancel button, as OK otherwise).
int ShowMessageBox(const TMessageBoxRequest& request);

// Replaces what ShowMessageBox does; an empty function restores the real boxes.
using TMessageBoxHook = std::function<int(const TMessageBoxRequest& request)>;
void SetMessageBoxHook(TMessageBoxHook hook);
