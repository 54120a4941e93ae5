// Pasted shell text read as the shells read it, never run: bash's words
// (quotes, $'...' with its escapes, backslashes, line continuations,
// comments, here-documents) and cmd.exe's (^ escapes, quotes, & | < >),
// then a program's C runtime splitting its command line into words. The
// text as commands: each one's words and redirections, and whether its
// output goes to the next. Variables and substitutions are not expanded:
// they stay as written and are named. Plain C++; the text is outside data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

// A redirection of a command: to or from a file, or a here-document.
struct ShellRedirect {
  std::string op;      // ">", ">>", "<", "<<", "<<<", ">&"...
  std::string target;  // the file, or a here-document's text
  int stream = -1;     // the number written before it ("2>"), -1 when none
};

struct ShellCommand {
  std::vector<std::string> words;
  std::vector<ShellRedirect> redirects;
  bool piped = false;  // its output is the next command's input
};

struct ShellScript {
  std::vector<ShellCommand> commands;
  std::vector<std::string> left_out;  // variables and substitutions not expanded, as written
};

// The commands as bash reads them.
ShellScript ReadBash(std::string_view text);
// The commands as cmd.exe reads them, each command line split into words
// as a program's C runtime splits it.
ShellScript ReadCmd(std::string_view text);

// The words of every command of the text, one command after another.
std::vector<std::string> BashWords(std::string_view text);
std::vector<std::string> CmdWords(std::string_view text);

// The backslash escape at `at` in bash's $'...', printf's format or echo
// -e: appends what it stands for and returns where the text goes on. With
// `octal_needs_zero`, \0nnn is the octal escape (echo's, printf's %b);
// \c sets *stop when `stop` is given (printf's output ends there), else it
// is the control character of the letter after it.
size_t ShellEscape(std::string_view text, size_t at, bool octal_needs_zero, std::string* out, bool* stop);
// A hexadecimal digit's value; -1 for another character.
int HexDigit(char c);

}  // namespace capture
