// A captured request written as a command or a small program that sends
// it again: curl for bash-like shells, curl for Windows' cmd.exe, Python
// with requests, PowerShell with Invoke-WebRequest. Method, address, every
// header line as captured (Host and Content-Length left to the tool, which
// sets them itself) and the body byte for byte: text that is not plain
// ASCII is written in each language's escapes, so that quotes, '$', '%',
// backslashes, line ends, zero bytes and GBK all arrive as they were.
// Plain C++ without the platform; the texts are GBK.
#pragma once

#include <string>

#include "capture/http_message.h"

namespace capture {

enum class CopyAs { kCurlBash, kCurlCmd, kPython, kPowerShell };

// `url` is the request's whole address (RequestUrl). Empty for a request
// that UncopyablePart refuses. The body never goes as an argument: curl
// reads it from its input (bash) or from a file in %TEMP% (cmd.exe).
std::string CopyRequestAs(CopyAs kind, const HttpRequest& request, const std::string& url);

// The part of the request (GBK: "请求方法", "地址", "协议头 Name") that holds a
// control character (a byte below 0x20, a tab too, or DEL): pasted into a
// console, a line end there would end the command and run what follows, a
// tab would complete a file name. Empty when every part may be copied.
std::string UncopyablePart(const HttpRequest& request, const std::string& url);

// The quoting each text goes through, for the tests.
std::string BashQuote(const std::string& bytes);
std::string CmdQuote(const std::string& text);
std::string PythonLiteral(const std::string& bytes);  // '...' or b'...'
std::string PowerShellQuote(const std::string& gbk);

}  // namespace capture
