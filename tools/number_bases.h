// The number-base converter and the key-code lookup of the tools window.
// Numbers are read with the shared rule of ReadNumber (shell/numbers.h).
#pragma once

#include <string>

namespace tools {

std::string DecimalToHex(const std::string& text);
std::string OctalToDecimal(const std::string& text);
std::string BinaryToDecimal(const std::string& text);
std::string HexToDecimal(const std::string& text);
std::string DecimalToOctal(const std::string& text);
std::string DecimalToBinary(const std::string& text);

// The text from its first character that is not "0"; all zeros give "".
std::string StripLeadingZeros(const std::string& text);

// The key code the lookup shows: the keypad's digits, minus, point and
// divide arrive as their main-keyboard codes.
int LookupKeyCode(int virtual_key);
// Ctrl 1 + Shift 2 + Alt 4, the pressed key itself not counted.
int ModifierState(int virtual_key, bool ctrl, bool shift, bool alt);

}  // namespace tools
