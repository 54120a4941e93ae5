#include "tools/mojibake.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "core/code_page_table.h"
#include "core/unicode.h"
#include "tools/chinese_reading.h"

namespace tools {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Where Shift-JIS readings put bytes that are no character of theirs.
constexpr char16_t kKatakanaMiddleDot = 0x30FB;

// The wrong readings undone, in the order they are tried. The Western one
// stands for Windows-1252 and ISO-8859-1 alike: bytes 80 to 9F read as
// Windows-1252's characters or as control characters both write back.
struct Reading {
  MojibakeEncoding written;
  MojibakeEncoding read;
};
using E = MojibakeEncoding;
const Reading kReadings[] = {
    {E::kUtf8, E::kGbk},  {E::kGbk, E::kWindows1252}, {E::kGbk, E::kBig5}, {E::kGbk, E::kShiftJis},
    {E::kUtf8, E::kWindows1252}, {E::kUtf8, E::kBig5}, {E::kBig5, E::kGbk},
};
constexpr size_t kMostSteps = 3;

// Ranking, by the sum of the characters' weights (so a reading is believed
// on the evidence of many characters, not of one): each step undone must
// pay for itself, a repair must read better than the text by a margin, and
// what it reads as must be text (its characters' mean weight).
constexpr double kStepCost = 3.0;
constexpr double kMargin = 3.0;
constexpr double kLeastScore = 3.0;
// The chain is found on this much of a long text (cut at a line), then
// undone on all of it; where that fails, it is looked for on all of a text
// up to the second length (every candidate is a copy of the text).
constexpr size_t kSampleUnits = 8192;
constexpr size_t kWholeSearchUnits = 65536;

const core::CodePageTable* WesternTable() {
  static const std::unique_ptr<core::CodePageTable> table = []() -> std::unique_ptr<core::CodePageTable> {
    const core::CodePageTable* windows = core::SystemCodePage(1252);
    if (!windows) return nullptr;
    auto western = std::make_unique<core::CodePageTable>(*windows);
    for (unsigned unit = 0x80; unit < 0xA0; ++unit)
      western->AlsoWrite(static_cast<char16_t>(unit), static_cast<unsigned char>(unit));
    return western;
  }();
  return table.get();
}

const core::CodePageTable* TableOf(MojibakeEncoding encoding) {
  switch (encoding) {
    case E::kGbk: return core::SystemCodePage(936);
    case E::kBig5: return core::SystemCodePage(950);
    case E::kShiftJis: return core::SystemCodePage(932);
    case E::kWindows1252:
    case E::kLatin1: return WesternTable();
    case E::kUtf8: break;
  }
  return nullptr;
}

// The character at bytes[i] as the table reads it, or as UTF-8 without
// one: its length in bytes (0 when the bytes there are none), its code
// point in *code.
size_t ReadCharacter(const core::CodePageTable* table, std::string_view bytes, size_t i, char32_t* code) {
  if (!table) return core::ReadUtf8(bytes, i, code);
  char16_t unit = 0;
  const size_t length = table->Read(bytes, i, &unit);
  *code = unit;
  return length;
}

// Text written in the encoding a reading read it in: its bytes, and where
// characters stood that were lost already: U+FFFD (bytes of a number not
// known), Shift-JIS's middle dot, which Windows reads two bytes it cannot
// read as.
struct Hole {
  size_t at;     // byte offset
  size_t width;  // the bytes lost there; 0: not known
};
// A character the page has two codes for (Shift-JIS's NEC and IBM rows):
// which one the wrong reading read is told by how its bytes read back.
struct Choice {
  size_t at;
  std::string other;  // the other code's bytes, as long as the one written
};
struct Encoded {
  std::string bytes;
  std::vector<Hole> holes;  // rising
  std::vector<Choice> choices;
};

bool WriteUnit(const core::CodePageTable& table, char16_t unit, Encoded* out) {
  const size_t at = out->bytes.size();
  if (!table.Write(unit, &out->bytes)) return false;
  std::string other;
  if (table.WriteOther(unit, &other) && other.size() == out->bytes.size() - at) out->choices.push_back({at, other});
  return true;
}

bool Encode(std::u16string_view text, MojibakeEncoding read, Encoded* out) {
  const core::CodePageTable* table = TableOf(read);
  if (!table) return false;
  out->bytes.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == kReplacement)
      out->holes.push_back({out->bytes.size(), 0});
    else if (read == E::kShiftJis && unit == kKatakanaMiddleDot)
      out->holes.push_back({out->bytes.size(), i + 1 < text.size() ? 2u : 1u});  // at the end, a lead byte alone
    else if (!WriteUnit(*table, unit, out))
      return false;
  }
  return true;
}

struct Decoded {
  std::u16string text;
  size_t lost = 0;
};

bool IsTrail(unsigned char byte) { return byte >= 0x40 && byte != 0x7F && byte != 0xFF; }

// Reads the bytes as written. A run of up to three bytes that are no
// character is bytes the wrong reading lost, and becomes one U+FFFD, where
// the loss shows: at either end, beside a hole, or beside the "?" that a
// reading which gives up writes (which it takes the place of). Anywhere
// else the bytes were not written so: false. A hole of known width in a
// double-byte text is that many bytes, two a character, so the characters
// after it are read from where they begin.
bool Decode(const Encoded& in, MojibakeEncoding written, bool question_mark_loses, Decoded* out) {
  const std::string& bytes = in.bytes;
  const core::CodePageTable* table = written == E::kUtf8 ? nullptr : TableOf(written);
  if (written != E::kUtf8 && !table) return false;
  const auto question = [&](size_t at) { return question_mark_loses && at < bytes.size() && bytes[at] == '?'; };
  size_t hole = 0;                 // the next hole
  size_t bad = std::string::npos;  // where a run of bytes that are none began
  bool partner_lost = false;       // a lost character's second byte is the next one
  out->text.reserve(bytes.size());
  const auto lose = [&] {
    out->text.push_back(kReplacement);
    ++out->lost;
  };
  // Ends a run of bad bytes before `end`; false when the loss does not show.
  auto end_run = [&](size_t end, size_t* next) {
    const size_t start = bad;
    bad = std::string::npos;
    if (end - start > 3) return false;
    const bool hole_before = hole > 0 && in.holes[hole - 1].at == start;
    const bool hole_after = hole < in.holes.size() && in.holes[hole].at == end;
    if (hole_before || hole_after) return true;  // the hole's U+FFFD stands for it
    const bool at_end = start == 0 || end == bytes.size();
    const bool mark_after = question(end);
    const bool mark_before = start > 0 && question(start - 1) && !out->text.empty() && out->text.back() == u'?';
    if (!at_end && !mark_after && !mark_before) return false;
    if (mark_after)
      *next = end + 1;
    else if (mark_before)
      out->text.pop_back();
    lose();
    return true;
  };
  for (size_t i = 0;;) {
    for (; hole < in.holes.size() && in.holes[hole].at == i; ++hole) {
      size_t unknown = table ? in.holes[hole].width : 0;
      if (bad != std::string::npos) {
        if (unknown > 0 && i - bad == 1 && table->IsLead(static_cast<unsigned char>(bytes[bad]))) {
          // A lead byte whose second the reading lost: a character with it.
          bad = std::string::npos;
          --unknown;
          lose();
        } else {
          size_t next = i;
          if (!end_run(i, &next)) return false;
        }
      }
      if (table && in.holes[hole].width > 0) {
        if (partner_lost && unknown > 0) --unknown, partner_lost = false;
        for (; unknown >= 2; unknown -= 2) lose();
        if (unknown == 1) lose(), partner_lost = true;
      } else {
        out->text.push_back(kReplacement);
      }
    }
    if (i == bytes.size()) break;
    if (partner_lost) {
      partner_lost = false;
      if (IsTrail(static_cast<unsigned char>(bytes[i]))) {
        ++i;
        continue;
      }
    }
    // A character never runs into a hole.
    const std::string_view segment(bytes.data(), hole < in.holes.size() ? in.holes[hole].at : bytes.size());
    char32_t code = 0;
    const size_t length = ReadCharacter(table, segment, i, &code);
    if (length == 0) {
      if (bad == std::string::npos) bad = i;
      ++i;
      continue;
    }
    if (bad != std::string::npos) {
      size_t next = i;
      if (!end_run(i, &next)) return false;
      if (next != i) {
        i = next;
        continue;
      }
    }
    core::AppendUtf16(code, &out->text);
    i += length;
  }
  if (bad != std::string::npos) {
    size_t next = bytes.size();
    if (!end_run(bytes.size(), &next)) return false;
  }
  return true;
}

// How bytes read in the encoding written: each character weighed alone, a
// byte that is none as twice the least likely character.
double ReadingOf(std::string_view window, MojibakeEncoding written) {
  const core::CodePageTable* table = written == E::kUtf8 ? nullptr : TableOf(written);
  double sum = 0;
  for (size_t i = 0; i < window.size();) {
    char32_t code = 0;
    const size_t length = ReadCharacter(table, window, i, &code);
    if (length == 0) {
      sum += 2 * kNoCharacter;
      ++i;
      continue;
    }
    if (code >= 0x80) sum += CharacterLogProbability(code);
    i += length;
  }
  return sum;
}

// For each character with two codes, the code whose bytes read better
// where they stand.
void ChooseCodes(MojibakeEncoding written, Encoded* encoded) {
  std::string& bytes = encoded->bytes;
  for (const Choice& choice : encoded->choices) {
    const size_t length = choice.other.size();
    const size_t from = choice.at >= 4 ? choice.at - 4 : 0;
    const size_t to = std::min(bytes.size(), choice.at + length + 4);
    const std::string_view as_written(bytes.data() + from, to - from);
    std::string other(as_written);
    other.replace(choice.at - from, length, choice.other);
    if (ReadingOf(other, written) > ReadingOf(as_written, written)) bytes.replace(choice.at, length, choice.other);
  }
}

bool Undo(std::u16string_view text, const Reading& reading, Decoded* out) {
  Encoded encoded;
  if (!Encode(text, reading.read, &encoded)) return false;
  ChooseCodes(reading.written, &encoded);
  // Readings of double-byte pages and Windows-1252 write "?" for bytes they
  // cannot read; Shift-JIS's middle dot is a hole already.
  const bool question_mark_loses = reading.read != E::kShiftJis;
  return Decode(encoded, reading.written, question_mark_loses, out);
}

struct Candidate {
  std::u16string text;
  std::vector<size_t> undone;  // readings, the last made first
  size_t lost = 0;
  ChineseReading score;
  double rank = 0;
};

// The start of a long text the chain is found on: whole lines where there
// are lines.
std::u16string_view Sample(std::u16string_view text) {
  if (text.size() <= kSampleUnits) return text;
  const size_t line = text.rfind(u'\n', kSampleUnits);
  return text.substr(0, line != std::u16string_view::npos && line > kSampleUnits / 2 ? line + 1 : kSampleUnits);
}

// Every chain of up to three readings undone on the text; the first of the
// list is the text itself.
std::vector<Candidate> Candidates(std::u16string_view text) {
  std::vector<Candidate> all(1);
  all[0].text = std::u16string(text);
  all[0].score = ReadAsChinese(text, 0);
  all[0].rank = all[0].score.log_probability;
  std::unordered_set<std::u16string> seen = {all[0].text};
  size_t from = 0, to = 1;
  for (size_t depth = 1; depth <= kMostSteps; ++depth) {
    for (size_t c = from; c < to; ++c) {
      for (size_t r = 0; r < std::size(kReadings); ++r) {
        Decoded decoded;
        if (!Undo(all[c].text, kReadings[r], &decoded) || !seen.insert(decoded.text).second) continue;
        Candidate next;
        next.undone = all[c].undone;
        next.undone.push_back(r);
        next.lost = all[c].lost + decoded.lost;
        next.text = std::move(decoded.text);
        next.score = ReadAsChinese(next.text, next.lost);
        next.rank = next.score.log_probability - kStepCost * static_cast<double>(depth);
        all.push_back(std::move(next));
      }
    }
    from = to;
    to = all.size();
  }
  return all;
}

// Whether the text shows bytes 80 to 9F read as ISO-8859-1 does, as control
// characters, which Windows-1252 reads (all but five) as characters.
bool ShowsLatin1(std::u16string_view text) {
  for (char16_t unit : text)
    if (unit >= 0x80 && unit < 0xA0 && unit != 0x81 && unit != 0x8D && unit != 0x8F && unit != 0x90 && unit != 0x9D)
      return true;
  return false;
}

// Undoes the readings on the whole text; false where it was not written so.
bool UndoAll(std::u16string_view text, const std::vector<size_t>& undone, MojibakeRepair* repair) {
  std::u16string current(text);
  std::vector<Misreading> chain;
  size_t lost = 0;
  for (size_t r : undone) {
    Reading reading = kReadings[r];
    if (reading.read == E::kWindows1252 && ShowsLatin1(current)) reading.read = E::kLatin1;
    Decoded decoded;
    if (!Undo(current, reading, &decoded)) return false;
    chain.insert(chain.begin(), Misreading{reading.written, reading.read});
    lost += decoded.lost;
    current = std::move(decoded.text);
  }
  repair->text = std::move(current);
  repair->chain = std::move(chain);
  repair->lost = lost;
  return true;
}

// The readings to undo, the last made first, found on the text; false when
// no chain of them reads better than the text itself.
bool FindChain(std::u16string_view text, std::vector<size_t>* undone) {
  const std::vector<Candidate> all = Candidates(text);
  // A reading back must read as text, and read more than it lost.
  const auto eligible = [](const Candidate& c) { return c.score.mean_weight >= kLeastScore && c.score.read >= c.lost; };
  const Candidate* best = &all[0];
  for (const Candidate& c : all)
    if (eligible(c) && c.rank > best->rank) best = &c;
  if (best == &all[0] || best->rank < all[0].rank + kMargin) return false;
  *undone = best->undone;
  return true;
}

bool NotAscii(char16_t unit) { return unit >= 0x80 && unit != kReplacement; }

// "?" that stand where characters were: runs beside Chinese (a wrong
// reading's, or a conversion to a code page that lacked the characters).
size_t LostQuestionMarks(std::u16string_view text, bool after_double_byte_reading) {
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u'?') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] == u'?') ++end;
    const bool before = i > 0 && NotAscii(text[i - 1]);
    const bool after = end < text.size() && NotAscii(text[end]);
    const size_t run = end - i;
    const bool whole = run == text.size();
    const bool first = i == 0 && after;  // no text starts with a question mark
    if (whole || first || (after_double_byte_reading && (before || after)) ||
        ((before || after) && (run >= 2 || (before && after))))
      count += run;
    i = end;
  }
  return count;
}

size_t Occurrences(std::u16string_view text, std::u16string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

void CountLossSigns(MojibakeRepair* repair) {
  const std::u16string_view text = repair->text;
  const size_t replacements = static_cast<size_t>(std::count(text.begin(), text.end(), kReplacement));
  repair->replacement_characters = replacements > repair->lost ? replacements - repair->lost : 0;
  repair->replacement_runs = Occurrences(text, u"锟斤拷");
  bool double_byte = false;
  for (const Misreading& step : repair->chain) double_byte = double_byte || step.read == E::kGbk || step.read == E::kBig5;
  repair->lost_question_marks = LostQuestionMarks(text, double_byte);
}

}  // namespace

MojibakeRepair RepairMojibake(std::u16string_view text) {
  MojibakeRepair repair;
  const std::u16string_view sample = Sample(text);
  std::vector<size_t> undone;
  if (FindChain(sample, &undone)) {
    // The chain found on the start of a long text is undone on all of it;
    // where the rest was not written so, it is looked for on all of it.
    repair.repaired = UndoAll(text, undone, &repair);
    if (!repair.repaired && sample.size() < text.size() && text.size() <= kWholeSearchUnits)
      repair.repaired = FindChain(text, &undone) && UndoAll(text, undone, &repair);
  }
  if (!repair.repaired) {
    repair.text = std::u16string(text);
    repair.chain.clear();
    repair.lost = 0;
  }
  CountLossSigns(&repair);
  return repair;
}

std::u16string MojibakeEncodingName(MojibakeEncoding encoding) {
  switch (encoding) {
    case E::kUtf8: return u"UTF-8";
    case E::kGbk: return u"GBK";
    case E::kBig5: return u"Big5";
    case E::kShiftJis: return u"Shift-JIS";
    case E::kWindows1252: return u"Windows-1252";
    case E::kLatin1: return u"ISO-8859-1";
  }
  return {};
}

std::u16string RepairStatus(const MojibakeRepair& repair) {
  std::u16string status;
  if (repair.repaired) {
    for (size_t i = 0; i < repair.chain.size(); ++i) {
      const Misreading& step = repair.chain[i];
      status += i == 0 ? u"原文是 " : u"，再存为 ";
      status += MojibakeEncodingName(step.written);
      status += i == 0 ? u"，被当作 " : u"，又被当作 ";
      status += MojibakeEncodingName(step.read);
      status += u" 读出";
    }
  }
  std::vector<std::u16string> losses;
  if (repair.lost)
    losses.push_back(u"有 " + core::DecimalUtf16(repair.lost) + u" 处字节在读错时已经丢失，以替换符 U+FFFD 标出，其余已复原");
  if (repair.replacement_runs)
    losses.push_back(u"“锟斤拷”是 UTF-8 的替换符 U+FFFD 被当作 GBK 读出的样子，原来的字早已丢失，无法恢复");
  if (repair.replacement_characters)
    losses.push_back(u"文中的 " + core::DecimalUtf16(repair.replacement_characters) + u" 个替换符 U+FFFD 在乱码之前就已丢失，无法恢复");
  if (repair.lost_question_marks)
    losses.push_back(u"文中的 " + core::DecimalUtf16(repair.lost_question_marks) + u" 个“?”是转换时丢失的字，无法恢复");
  for (const std::u16string& loss : losses) {
    if (!status.empty()) status += u"；";
    status += loss;
  }
  if (!repair.repaired) status += losses.empty() ? u"没有发现乱码，文字保持原样" : u"；其余文字没有乱码，保持原样";
  return status;
}

}  // namespace tools
