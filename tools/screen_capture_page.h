// The tools window's page "截图": the screen-capture overlay, then the
// clipboard's bitmap shown on the canvas, which can be saved to a file.
#pragma once

#include <vector>

#include "tools/overlay_state.h"
#include "ui/form.h"

namespace tools {

class ScreenCapturePage {
 public:
  explicit ScreenCapturePage(ui::Form& form);
  ScreenCapturePage(const ScreenCapturePage&) = delete;
  ScreenCapturePage& operator=(const ScreenCapturePage&) = delete;

  // The bar's template, and the bar built from it: 开始截图, 保存图片.
  ui::SkinButton& bar_template() { return bar_template_; }
  void Bind(const std::vector<ui::SkinButton*>& bar);

 private:
  void StartCapture();
  void ShowCapturedPicture();
  void SavePicture();
  void OnCanvasPressed(const ui::MouseEvent& e);

  ui::Form& form_;
  ui::GroupBox& page_;
  ui::SkinButton& bar_template_;
  ui::GroupBox& canvas_frame_;
  ui::PictureBox& canvas_;
  // The selection outlives each overlay: the next one starts where the last one left it.
  OverlayState state_{0, 0};
};

}  // namespace tools
