#include "core/update_command.h"

namespace core {

namespace {

bool IsArgumentCharacter(wchar_t c) { return c > L' ' && c != L'"' && c != 0x7F; }

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::wstring EncodeUpdateFields(const std::vector<std::wstring>& fields) {
  std::wstring text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) text += kFieldSeparator;
    text += fields[i];
  }
  ReplaceAll(text, L" ", kSpaceMark);
  return text;
}

std::vector<std::wstring> SplitArguments(std::wstring_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    size_t close = line.find(L'"', 1);
    i = close == std::wstring_view::npos ? line.size() : close + 1;
    if (i < line.size() && line[i] == L' ') ++i;
  } else {
    size_t space = line.find(L' ');
    i = space == std::wstring_view::npos ? line.size() : space;
  }
  std::vector<std::wstring> arguments;
  while (i < line.size()) {
    if (line[i] == L'"') {
      size_t close = line.find(L'"', i + 1);
      size_t end = close == std::wstring_view::npos ? line.size() : close;
      arguments.emplace_back(line.substr(i + 1, end - i - 1));
      i = close == std::wstring_view::npos ? line.size() : close + 1;
    } else if (IsArgumentCharacter(line[i])) {
      size_t start = i;
      while (i < line.size() && IsArgumentCharacter(line[i])) ++i;
      arguments.emplace_back(line.substr(start, i - start));
    } else {
      ++i;
    }
  }
  return arguments;
}

std::vector<std::wstring> DecodeUpdateFields(const std::vector<std::wstring>& arguments) {
  std::wstring joined;
  for (const auto& a : arguments) joined += a;
  ReplaceAll(joined, kSpaceMark, L" ");
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (size_t at = joined.find(kFieldSeparator); at != std::wstring::npos; at = joined.find(kFieldSeparator, start)) {
    fields.push_back(joined.substr(start, at - start));
    start = at + std::wstring_view(kFieldSeparator).size();
  }
  fields.push_back(joined.substr(start));
  return fields;
}

}  // namespace core
