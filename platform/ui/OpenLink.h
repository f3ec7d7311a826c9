#pragma once
// Opening a link with the application the desktop registers for it. Whether anything opened is
// not reported: a link that opens nothing leaves the program as it was.

#include <functional>
#include <string>

// Hands the link to xdg-open as its one argument (never through a shell); does not wait.
void OpenLink(const std::string& link);

// Replaces what OpenLink does, so that tests can record the links; an empty function restores
// xdg-open.
using TLinkOpener = std::function<void(const std::string& link)>;
void SetLinkOpener(TLinkOpener opener);
