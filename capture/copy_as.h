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

// `url` is the request's whole address (RequestUrl).
std::string CopyRequestAs(CopyAs kind, const HttpRequest& request, const std::string& url);

// The quoting each text goes through, for the tests.
std::string BashQuote(const std::string& bytes);
std::string CmdQuote(const std::string& text);
std::string PythonLiteral(const std::string& bytes);  // '...' or b'...'
std::string PowerShellQuote(const std::string& gbk);

}  // namespace capture
