// The system's WebBrowser control in a small container window of our own:
// navigate, move, show, hide; the page's address and title; the browser's
// own commands (save as, print, page setup); and the events a tabbed
// browser needs. Callers never see COM.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control.h"

struct IDispatch;

namespace ui {

class WebBrowser;

// What a browser reports, on the window's thread. Texts are GBK.
struct BrowserEvents {
  // A page asks for a new window: the browser the new page is to open in, or
  // null to let the request go its own way.
  std::function<WebBrowser*(WebBrowser& asking)> new_window;
  std::function<void(WebBrowser& browser, int32_t progress, int32_t maximum)> progress_changed;
  std::function<void(WebBrowser& browser, const std::string& text)> status_text_changed;
  std::function<void(WebBrowser& browser, const std::string& title)> title_changed;
};

// The browser's own commands, as numbered by the control.
enum class BrowserCommand : int { kSaveAs = 4, kPrint = 6, kPrintPreview = 7, kPageSetup = 8 };

class WebBrowser : public Control {
 public:
  WebBrowser() : Control(Kind::WebBrowser) {}
  ~WebBrowser() override;

  BrowserEvents browser_events;

  // Makes the browser now; it is otherwise made at the first navigation.
  bool Ready();
  // Opens an address (GBK text).
  bool Navigate(std::string_view address);
  // An address that may hold any character (a file of the program's folder).
  bool Navigate(std::wstring_view address);
  // The address and the title of the page shown; empty before the first
  // navigation.
  std::string location() const;
  std::string title() const;
  void GoBack();
  void GoForward();
  void Stop();
  void Refresh();
  // Runs one of the browser's commands with its own dialogs.
  bool Execute(BrowserCommand command);

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return nullptr; }

 private:
  class Site;
  friend IDispatch* BrowserApplication(const WebBrowser& browser);
  void Release();
  Site* site_ = nullptr;
};

}  // namespace ui
