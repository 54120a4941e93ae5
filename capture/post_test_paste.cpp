#include "capture/post_test_paste.h"

#include <iterator>

#include "capture/charsets.h"

namespace capture {

namespace {

// Bytes of the command as the tester's boxes show them: UTF-8 text in GBK,
// other bytes as GBK where they read so; a box shows no zero byte.
std::string Shown(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\0'));
  std::string utf8;
  if (ToUtf8Exact(text, kUtf8Page, &utf8)) return FromUtf8(text, kGbkPage);
  if (ToUtf8Exact(text, kGbkPage, &utf8)) return text;
  return FromUtf8(ToUtf8(text, kUtf8Page), kGbkPage);
}

bool HasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// A part of the command named in a note: short, on one line.
std::string NoteText(const std::string& bytes) {
  std::string text = Shown(bytes);
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if (text.size() > 60) text = std::string(ui::GbkPrefix(text, 57)) + "...";
  return text;
}

}  // namespace

PostTestPaste PasteCurlCommand(const CurlRequest& request) {
  PostTestPaste paste;
  std::vector<std::string> left_out = request.left_out;
  for (size_t i = 0; i < std::size(kPostTestMethods); ++i)
    if (request.method == kPostTestMethods[i]) paste.method_index = static_cast<int>(i);
  paste.address.bytes = request.url;
  for (const HeaderLine& h : request.headers) {
    // A line end inside a header would make it two: such a header is not taken.
    if (HasLineBreak(h.name) || HasLineBreak(h.value)) {
      left_out.push_back("-H " + h.name + ": " + h.value);
      continue;
    }
    paste.headers.bytes += h.name + (h.value.empty() ? ";" : ": " + h.value) + "\r\n";
  }
  for (const std::string& name : request.omitted)
    if (!HasLineBreak(name)) paste.headers.bytes += name + ":\r\n";
  paste.body.bytes = request.body;
  for (PastedBox* box : {&paste.address, &paste.headers, &paste.body}) box->shown = Shown(box->bytes);
  if (!request.proxy.empty()) {
    paste.set_proxy = true;
    paste.proxy = Shown(request.proxy);
  }

  paste.note = "已按粘贴的 curl 命令填好：" + NoteText(request.method) + " " + NoteText(request.url);
  if (paste.method_index < 0) paste.note += "\r\n方法框中没有 " + NoteText(request.method) + "，方法没有改";
  const bool bodiless = request.method == "GET" || request.method == "HEAD";
  if (request.has_body && bodiless) paste.note += "\r\n" + request.method + " 请求不带正文，正文没有发送";
  if (!left_out.empty()) {
    paste.note += "\r\n没有用到：";
    for (size_t i = 0; i < left_out.size(); ++i) paste.note += (i ? "、" : "") + NoteText(left_out[i]);
  }
  return paste;
}

std::string SentAfterPaste(const PastedBox& pasted, const std::string& box_text) {
  return box_text == pasted.shown ? pasted.bytes : ToUtf8(box_text, kGbkPage);
}

}  // namespace capture
