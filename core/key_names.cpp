#include "core/key_names.h"

namespace core {

std::string KeyName(int key_code) {
  if ((key_code >= '0' && key_code <= '9') || (key_code >= 'A' && key_code <= 'Z'))
    return std::string(1, static_cast<char>(key_code)) + "键";
  if (key_code >= 112 && key_code <= 127) return "F" + std::to_string(key_code - 111) + "键";
  static const struct {
    int code;
    const char* name;
  } kNames[] = {
      {3, "Break"},        {8, "退格键"},        {13, "回车键"},       {16, "Shift键"},      {17, "Ctrl键"},
      {18, "Alt键"},       {19, "Pause键"},      {20, "Caps Lock键"},  {27, "Esc键"},        {32, "空格键"},
      {33, "PageUp键"},    {34, "PageDown键"},   {35, "End键"},        {36, "Home键"},       {37, "左光标键"},
      {38, "上光标键"},    {39, "右光标键"},     {40, "下光标键"},     {45, "Ins键"},        {46, "Del键"},
      {91, "Win键"},       {106, "乘号键"},      {107, "加号键"},      {144, "NumLock键"},   {145, "ScrollLock键"},
      {186, "分号键"},     {187, "等号键"},      {188, "逗号键"},      {189, "减号键"},      {190, "圆点键"},
      {191, "除号键"},     {192, "反撇号键"},    {219, "左中括号键"},  {220, "斜杠键"},      {221, "右中括号键"},
      {222, "单引号键"},
  };
  for (const auto& entry : kNames)
    if (entry.code == key_code) return entry.name;
  return {};
}

}  // namespace core
