// The tools window's page "进制-键码": a number converted between bases as it
// is typed (the radio button says which way), and the code and modifier
// state of a key pressed in the key box, with its name.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"

namespace tools {

class NumberPage {
 public:
  // Binds the page's controls of the tools window and their handlers.
  explicit NumberPage(ui::Form& form);
  NumberPage(const NumberPage&) = delete;
  NumberPage& operator=(const NumberPage&) = delete;

  // The buttons drawn with the skin's pictures.
  std::vector<ui::SkinButton*> SkinnedButtons() { return {&paste_, &copy_}; }

 private:
  // The radio buttons with their conversions, in the order a text change
  // runs them; asked for on every key typed into the input, so a fixed
  // array, not a list made on the heap.
  using Conversion = std::pair<ui::Button*, std::string (*)(const std::string&)>;
  std::array<Conversion, 6> Conversions();
  void OnKeyDown(const ui::KeyEvent& e);

  ui::Form& form_;
  ui::Button &decimal_to_hex_, &octal_to_decimal_, &binary_to_decimal_, &hex_to_decimal_, &decimal_to_octal_,
      &decimal_to_binary_;
  ui::Edit& input_;
  ui::Edit& result_;
  ui::SkinButton& paste_;
  ui::SkinButton& copy_;
  ui::Edit& key_input_;
  ui::Edit& key_code_;
  ui::Edit& modifier_state_;
};

}  // namespace tools
