/*
 * Connects the converter and the key box to their controls. Conversion has a single path, the
 * radio buttons' click handlers: choosing a direction runs one, and a change of the input text
 * runs that of the checked button. The key box works apart from this, showing code, modifier state
 * and name for each key pressed in it.
 */
#include "tools/number_page.h"

#include "core/key_names.h"
#include "tools/number_bases.h"
#include "ui/clipboard.h"

namespace tools {

NumberPage::NumberPage(ui::Form& form)
    : form_(form),
      decimal_to_hex_(form.get<ui::Button>("单选框_十到十六")),
      octal_to_decimal_(form.get<ui::Button>("单选框_八到十")),
      binary_to_decimal_(form.get<ui::Button>("单选框_二到十")),
      hex_to_decimal_(form.get<ui::Button>("单选框_十六到十")),
      decimal_to_octal_(form.get<ui::Button>("单选框_十到八")),
      decimal_to_binary_(form.get<ui::Button>("单选框_十到二")),
      input_(form.get<ui::Edit>("编辑框_欲进制")),
      result_(form.get<ui::Edit>("编辑框_进制结果")),
      paste_(form.get<ui::SkinButton>("超级按钮_进制_按钮_粘贴")),
      copy_(form.get<ui::SkinButton>("超级按钮_进制_按钮_复制")),
      key_input_(form.get<ui::Edit>("编辑框_键码")),
      key_code_(form.get<ui::Edit>("编辑框_键代码")),
      modifier_state_(form.get<ui::Edit>("编辑框_功能键")) {
  ui::Edit& input = input_;
  ui::Edit& result = result_;
  // The function pointer is copied into the handler because the array from Conversions() is gone
  // after the loop. The two edits are captured by reference and so must outlive the handlers.
  for (const auto& [radio, convert] : Conversions())
    radio->events.clicked = [&input, &result, convert = convert](ui::Control&) { result.set_text(convert(input.text())); };
  input_.events.changed = [this](ui::Control&) {
    for (const auto& conversion : Conversions()) {
      ui::Button& radio = *conversion.first;
      // Calls the handler directly, without a real click. With no button checked the result stays
      // as it was.
      if (radio.checked()) radio.events.clicked(radio);
    }
  };
  copy_.events.clicked = [this](ui::Control&) { ui::SetClipboardText(form_.hwnd(), result_.text()); };
  paste_.events.clicked = [&input](ui::Control&) { input.set_text(ui::ClipboardText()); };
  key_input_.text_colour = RGB(0, 0, 255);
  key_input_.events.key_down = [this](ui::Control&, ui::KeyEvent& e) { OnKeyDown(e); };
}

std::array<NumberPage::Conversion, 6> NumberPage::Conversions() {
  return {{{&decimal_to_hex_, DecimalToHex},       {&octal_to_decimal_, OctalToDecimal},
           {&binary_to_decimal_, BinaryToDecimal}, {&hex_to_decimal_, HexToDecimal},
           {&decimal_to_octal_, DecimalToOctal},   {&decimal_to_binary_, DecimalToBinary}}};
}

// The state is worked out from the key as it arrived, the name from the mapped code. Keypad 1 (97)
// gives code 49 and so the name of the main keyboard's 1; Ctrl+Shift+A gives code 65 and state 1 +
// 2 = 3; Ctrl alone gives state 0.
void NumberPage::OnKeyDown(const ui::KeyEvent& e) {
  const int code = LookupKeyCode(e.key);
  // The high bit of GetKeyState means the key is down; the low bit is only its toggle state and is
  // masked off.
  const int state = ModifierState(e.key, (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                                  (GetKeyState(VK_MENU) & 0x8000) != 0);
  key_code_.set_text(std::to_string(code));
  modifier_state_.set_text(std::to_string(state));
  key_input_.set_text("");
  key_input_.set_text(core::KeyName(code));
}

}  // namespace tools
