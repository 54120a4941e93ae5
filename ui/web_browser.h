// The system's WebBrowser control in a small container window of our own:
// navigate, show, hide, move. Callers never see COM.
#pragma once

#include "ui/control.h"

namespace ui {

class WebBrowser : public Control {
 public:
  WebBrowser() : Control(Kind::WebBrowser) {}
  ~WebBrowser() override;

  // Opens an address (GBK text). Creates the browser on first use.
  bool Navigate(std::string_view address);
  // The address the browser shows, empty before the first navigation.
  std::string location() const;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return nullptr; }

 private:
  class Site;
  bool CreateBrowser();
  void Release();
  Site* site_ = nullptr;
};

}  // namespace ui
