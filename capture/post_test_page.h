// The POST tester, the capture window's second tab: a request made of what
// its boxes hold (address, method, body, proxy, extra header lines), sent
// on a worker with the page fetcher, its answer shown in the response kind
// chosen; filled from a captured request (capture/post_test.h), or from a
// curl command pasted into the address box (capture/post_test_paste.h).
#pragma once

#include <optional>
#include <string>

#include "capture/post_test_paste.h"
#include "core/skin.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace capture {

// The tester's controls, bound once to their form names.
struct PostTestView {
  explicit PostTestView(ui::Form& form);

  ui::Form& form;
  ui::Edit& address;
  ui::ComboBox& method;  // kPostTestMethods
  ui::Edit& data;
  ui::Edit& proxy;
  ui::Edit& headers;
  ui::Edit& response;
  ui::SkinButton& post_button;
  ui::Button& response_as_gbk;
  ui::Button& response_utf8;
  ui::Button& response_big5;
};

class PostTestPage {
 public:
  PostTestPage(ui::Form& form, const core::SkinImages& skin);
  PostTestPage(const PostTestPage&) = delete;
  PostTestPage& operator=(const PostTestPage&) = delete;

  // Method, address and body of a captured request: the row's four-byte
  // prefix (empty when none is selected), the data box's text, and whether
  // it came over HTTPS.
  void Fill(const std::string& prefix, const std::string& data, bool over_tls);
  // A paste into the address box that holds a curl command fills the
  // tester as curl would send it and says what it left out in the
  // response box; false for any other paste, which the box takes itself.
  bool PasteCommand();
  // The boxes' request goes on a worker; the button stays disabled until
  // the answer is shown, so a second click starts nothing meanwhile.
  void Send();

 private:
  PostTestView view_;
  bool posting_ = false;
  // The boxes a pasted command filled, and the bytes behind them, until a
  // captured request fills the tester instead.
  std::optional<PostTestPaste> pasted_;
};

}  // namespace capture
