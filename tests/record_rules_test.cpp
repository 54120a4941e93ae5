// The capture's record rules: which sends and receives become rows, with
// what texts, and when the stop rules pause the capture; played as
// sequences of events against one capture state, the way the capture window
// calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "capture/record_rules.h"

namespace {

// Plays short event sequences against the capture rules and compares what each event shows with a
// written expectation. A Step is one event; Play feeds the steps in order to the send or receive
// rule, all on one CaptureState, and Outcome turns each decision into a short word. Counters, the
// POST progress and the active flag live in that state, so the order of steps matters and a later
// Play on the same state continues where the last one stopped. The remaining tests call the limit
// and text functions directly, or read the state after a sequence.
const int32_t kBrowser = 4120;
const int32_t kOther = 3388;

enum class Do { kSend, kRecv, kStart, kPause };

// One event of a sequence. For start and pause steps Play looks only at the kind; data and process
// id are ignored.
struct Step {
  Do what;
  std::string data;  // a std::string, so it may hold zero bytes
  int32_t process_id = kBrowser;
};

// A plain literal converts up to its first zero byte. Data that holds a zero must be passed as a
// std::string with its length, as in std::string("!\0tail", 6).
Step Send(std::string data, int32_t pid = kBrowser) { return {Do::kSend, std::move(data), pid}; }
Step Recv(std::string data, int32_t pid = kBrowser) { return {Do::kRecv, std::move(data), pid}; }
// The action bar's start and pause: they only switch the capture on and off.
Step Start() { return {Do::kStart, "", kBrowser}; }
Step Pause() { return {Do::kPause, "", kBrowser}; }

// The type follows the item, so a list of expected words needs Times<std::string>; from a bare
// literal the compiler would deduce a character array.
template <typename T>
std::vector<T> Times(int n, const T& item) {
  return std::vector<T>(static_cast<size_t>(n), item);
}
// Joins two sequences, taking the first by value so that it can be extended and returned. One side
// may be a bare braced list, because the type is then deduced from the other side.
template <typename T>
std::vector<T> Then(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies by iterator range, so zero bytes inside the data are kept and reach the rules.
ui::Bytes BytesOf(const std::string& s) { return ui::Bytes(s.begin(), s.end()); }

// What the window shows for one event: "Send" or "Recv" for a new row, "-"
// for nothing, "pause" for a pause without a row, "Send+pause" for a row and
// the pause it caused. Start and pause steps show nothing.
std::string Outcome(const capture::CaptureDecision& d) {
  // The direction is used only when a row is added; an event that is ignored gives an empty string
  // here and ends up as "-".
  std::string shown = d.add ? d.direction : "";
  if (d.paused) shown += d.add ? "+pause" : "pause";
  return shown.empty() ? "-" : shown;
}

// Runs the steps in order and returns one word for each send or receive. Start and pause steps add
// no word, so the expected list is shorter than the steps by their number. The state belongs to
// the caller and keeps its counters afterwards, which lets a test inspect it or play on under
// other options.
std::vector<std::string> Play(capture::CaptureState* state, const capture::CaptureOptions& options, const std::vector<Step>& steps) {
  std::vector<std::string> shown;
  for (const Step& step : steps) {
    switch (step.what) {
      case Do::kStart:
        // Only the flag changes. Clearing counters here would break the scenarios in which a count
        // continues after a pause and a start.
        state->active = true;
        break;
      case Do::kPause:
        state->active = false;
        break;
      case Do::kSend:
        shown.push_back(Outcome(capture::OnCaptureSend(state, options, step.process_id, BytesOf(step.data))));
        break;
      case Do::kRecv:
        shown.push_back(Outcome(capture::OnCaptureReceive(state, options, step.process_id, BytesOf(step.data))));
        break;
    }
  }
  return shown;
}

// The state of a running capture whose browser is known: active, with kBrowser as the process to
// match. The other fields keep their defaults.
capture::CaptureState Capturing() {
  capture::CaptureState state;
  state.active = true;
  state.browser_process_id = kBrowser;
  return state;
}

// The defaults capture sends but not receives, with a limit of 30. The limit stays text because
// reading the number is part of the rules under test.
capture::CaptureOptions Options(capture::StopRule rule, const char* limit = "30", bool send = true, bool receive = false) {
  return {send, receive, rule, limit};
}

const std::vector<std::string> kSendRow = {"Send"};

TEST(CaptureRecords, EventSequencesGiveTheirRowsAndPauses) {
  const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  const std::string post = "POST /login HTTP/1.1\r\n\r\nuser=1";
  const std::string reply = "HTTP/1.1 200 OK\r\n\r\n";
  // One sequence with the options it runs under and the words it must show. With limit 2, for
  // example, three sends give "Send", "Send", "pause": the third raises the count to 3, which is
  // over the limit, so it pauses and is not listed.
  struct Scenario {
    const char* name;
    capture::CaptureOptions options;
    std::vector<Step> steps;
    std::vector<std::string> shown;
  } scenarios[] = {
      {"defaults: sends listed, receives not captured, a send starting with HTTP listed as Recv",
       Options(capture::StopRule::kNone),
       {Send(get), Send(post), Send(reply), Recv(reply), Send("abc")},
       {"Send", "Send", "Recv", "-", "Send"}},
      {"defaults never pause", Options(capture::StopRule::kNone), Times(100, Send(get)), Times<std::string>(100, "Send")},
      {"limit 30: the 30th is listed, the 31st pauses unlisted, the 32nd finds the capture paused",
       Options(capture::StopRule::kAfterCount), Times(32, Send(get)), Then(Times<std::string>(30, "Send"), {"pause", "-"})},
      {"after a limit pause the count starts again from 0",
       Options(capture::StopRule::kAfterCount, "2"),
       {Send(get), Send(get), Send(get), Start(), Send(get), Send(get), Send(get)},
       {"Send", "Send", "pause", "Send", "Send", "pause"}},
      {"the count persists across a pause and a start by the action bar",
       Options(capture::StopRule::kAfterCount, "5"),
       {Send(get), Send(get), Send(get), Pause(), Send(get), Start(), Send(get), Send(get), Send(get)},
       {"Send", "Send", "Send", "-", "Send", "Send", "pause"}},
      {"receives: only blocks beginning with upper-case HTTP are listed, all as Recv",
       Options(capture::StopRule::kNone, "30", false, true),
       {Recv(reply), Recv("<html>body</html>"), Recv("http/1.1 200 OK"), Recv("HTTP"), Recv("HTT"), Send(get)},
       {"Recv", "-", "-", "Recv", "-", "-"}},
      {"receive limit: body blocks are not counted",
       Options(capture::StopRule::kAfterCount, "2", false, true),
       {Recv(reply), Recv("body"), Recv(reply), Recv("body"), Recv(reply)},
       {"Recv", "-", "Recv", "-", "pause"}},
      {"the two counters are separate and each stop resets only its own",
       Options(capture::StopRule::kAfterCount, "2", true, true),
       {Send(get), Recv(reply), Send(get), Recv(reply), Send(get), Start(), Send(get), Recv(reply), Start(), Send(get),
        Recv(reply)},
       {"Send", "Recv", "Send", "Recv", "pause", "Send", "pause", "Send", "Recv"}},
      {"other processes are never listed nor counted",
       Options(capture::StopRule::kAfterCount, "1", true, true),
       {Send(get, kOther), Recv(reply, kOther), Send(post, kOther), Send(get), Recv(reply)},
       {"-", "-", "-", "Send", "Recv"}},
      {"a lone ! is ignored and not counted; !! and ! with more are records",
       Options(capture::StopRule::kAfterCount, "2"),
       {Send("!"), Send("!"), Send(std::string("!\0tail", 6)), Send("!!"), Send("!?"), Send("!")},
       {"-", "-", "-", "Send", "Send", "-"}},
      {"sends not captured", Options(capture::StopRule::kNone, "30", false, true), {Send(get), Recv(reply)}, {"-", "Recv"}},
      {"POST rule: the POST and the five sends after it, then paused",
       Options(capture::StopRule::kAfterPost),
       {Send(get), Send(get), Send(post), Send("a"), Send("b"), Send("c"), Send("d"), Send("e"), Send("f")},
       {"Send", "Send", "Send", "Send", "Send", "Send", "Send", "Send+pause", "-"}},
      {"POST rule: a POST must begin with upper-case POST", Options(capture::StopRule::kAfterPost),
       Then({Send("post /x"), Send(" POST")}, Times(6, Send(get))), Times<std::string>(8, "Send")},
      {"POST rule: a second POST inside the six does not start them again",
       Options(capture::StopRule::kAfterPost),
       {Send(post), Send("a"), Send(post), Send("b"), Send("c"), Send("d")},
       {"Send", "Send", "Send", "Send", "Send", "Send+pause"}},
      {"POST rule: a send starting with HTTP counts among the six and is listed as Recv; a ! does not count",
       Options(capture::StopRule::kAfterPost),
       {Send(post), Send("!"), Send("a"), Send("b"), Send("c"), Send("d"), Send(reply)},
       {"Send", "-", "Send", "Send", "Send", "Send", "Recv+pause"}},
      {"POST rule: receives never count toward the six",
       Options(capture::StopRule::kAfterPost, "30", true, true),
       {Send(post), Recv(reply), Recv(reply), Send("a"), Send("b"), Send("c"), Send("d"), Send("e")},
       {"Send", "Recv", "Recv", "Send", "Send", "Send", "Send", "Send+pause"}},
      {"POST rule: the six persist across a pause by the action bar",
       Options(capture::StopRule::kAfterPost),
       {Send(post), Send("a"), Pause(), Send("b"), Start(), Send("c"), Send("d"), Send("e"), Send("f")},
       {"Send", "Send", "-", "Send", "Send", "Send", "Send+pause"}},
      {"POST rule: after it fires, the next POST starts a new six",
       Options(capture::StopRule::kAfterPost),
       Then(Then({Send(post)}, Times(5, Send("a"))), Then({Start(), Send(get), Send(post)}, Times(5, Send("b")))),
       {"Send", "Send", "Send", "Send", "Send", "Send+pause", "Send", "Send", "Send", "Send", "Send", "Send",
        "Send+pause"}},
      {"POST rule: the record limit applies too",
       Options(capture::StopRule::kAfterPost, "3"),
       {Send(get), Send(get), Send(get), Send(post)},
       {"Send", "Send", "Send", "pause"}},
      {"POST rule: a limit pause keeps the POST's count, which goes on after a start",
       Options(capture::StopRule::kAfterPost, "3"),
       {Send(post), Send("a"), Send("b"), Send("c"), Start(), Send("d"), Send("e"), Send("f")},
       {"Send", "Send", "Send", "pause", "Send", "Send", "Send+pause"}},
      {"receive limit in POST mode",
       Options(capture::StopRule::kAfterPost, "1", false, true),
       {Recv(reply), Recv(reply)},
       {"Recv", "pause"}},
  };
  for (const Scenario& s : scenarios) {
    // Each scenario needs a new state; a leftover count or a seen POST would move the pause in the
    // next one.
    capture::CaptureState state = Capturing();
    EXPECT_EQ(Play(&state, s.options, s.steps), s.shown) << s.name;
  }
}

TEST(CaptureRecords, NothingIsListedWhileIdleOrWithoutTheBrowsersProcess) {
  capture::CaptureState idle;  // as at start-up: not active, process id 0
  // The second send carries a real process id and the first carries 0, equal to the idle state's
  // own id. Neither may be listed, so a matching id doesn't replace the active flag.
  EXPECT_EQ(Play(&idle, Options(capture::StopRule::kNone), {Send("GET /", 0), Send("GET /")}),
            (std::vector<std::string>{"-", "-"}));
  capture::CaptureState not_found = Capturing();
  not_found.browser_process_id = -1;  // sievo could not be found
  // The limit of 1 is low on purpose, and the two counters below must still be 0: events that
  // don't match the process are dropped before they are counted.
  EXPECT_EQ(Play(&not_found, Options(capture::StopRule::kAfterCount, "1", true, true), {Send("GET /"), Recv("HTTP/1.1")}),
            (std::vector<std::string>{"-", "-"}));
  EXPECT_EQ(not_found.send_count, 0);
  EXPECT_EQ(not_found.recv_count, 0);
}

// Programs added beside the first are recorded as it is, and they count
// against the same limit; a program not added is not.
TEST(CaptureRecords, ProgramsAddedBesideTheFirstAreRecordedAsItIs) {
  constexpr int32_t kSecond = 5150, kNotAdded = 6160;
  capture::CaptureState state = Capturing();
  state.more_process_ids = {kSecond};
  EXPECT_EQ(Play(&state, Options(capture::StopRule::kAfterCount, "2"),
                 {Send("GET /a", kSecond), Send("GET /b", kNotAdded), Send("GET /c"), Send("GET /d", kSecond)}),
            (std::vector<std::string>{"Send", "-", "Send", "pause"}));
}

// Checks the direction, the prefix and the full text of a row. The data is cut at its first zero
// byte before anything else is decided: "!\0x" becomes a lone "!" and is ignored, while "GE\0T /"
// is listed as "GE". The prefix is at most four bytes of the text that remains.
TEST(CaptureRecords, RowTextsStopAtTheFirstZeroByte) {
  struct Case {
    std::string data;
    const char* direction;  // nullptr: not listed
    std::string prefix, text;
  } cases[] = {
      {"GET /index.html", "Send", "GET ", "GET /index.html"},
      {"POST", "Send", "POST", "POST"},
      {"GE", "Send", "GE", "GE"},
      {std::string("GE\0T /", 6), "Send", "GE", "GE"},
      {std::string("\0GET", 4), "Send", "", ""},  // an empty record, still listed
      {std::string("", 0), "Send", "", ""},
      {"HTTP/1.0 404", "Recv", "HTTP", "HTTP/1.0 404"},
      {std::string("HTTP\0/1.1", 9), "Recv", "HTTP", "HTTP"},
      {"中文数据", "Send", std::string("中文数据").substr(0, 4), "中文数据"},
      {"a中", "Send", "a中", "a中"},  // a prefix may cut a character: it counts bytes
      {std::string("!\0x", 3), nullptr, "", ""},
  };
  for (const Case& c : cases) {
    capture::CaptureState state = Capturing();
    // The rule is called directly because Play reduces a decision to its outcome word and loses
    // the prefix and text. A new state for each case keeps them independent.
    const capture::CaptureDecision d = capture::OnCaptureSend(&state, Options(capture::StopRule::kNone), kBrowser, BytesOf(c.data));
    ASSERT_EQ(d.add, c.direction != nullptr) << c.text;
    // An ignored event has no row whose texts could be compared.
    if (!d.add) continue;
    EXPECT_EQ(d.direction, c.direction) << c.text;
    EXPECT_EQ(d.prefix, c.prefix) << c.text;
    EXPECT_EQ(d.text, c.text) << c.text;
  }
  // On the receive side a first zero byte leaves no "HTTP" to start with.
  capture::CaptureState state = Capturing();
  const auto options = Options(capture::StopRule::kNone, "30", false, true);
  // The length 9 is given explicitly; without it the string would end at the leading zero and the
  // test would pass empty data.
  EXPECT_FALSE(capture::OnCaptureReceive(&state, options, kBrowser, BytesOf(std::string("\0HTTP/1.1", 9))).add);
  const capture::CaptureDecision d = capture::OnCaptureReceive(&state, options, kBrowser, BytesOf(std::string("HTTP/1.1 200\0zz", 15)));
  EXPECT_EQ(d.text, "HTTP/1.1 200");
  EXPECT_EQ(d.prefix, "HTTP");
  // Bytes above 0x7F pass through unchanged; only the zero ends the text, so the final 0x42 is
  // dropped.
  EXPECT_EQ(capture::CaptureDataText(ui::Bytes{0x41, 0xB0, 0xA1, 0x00, 0x42}), "A\xB0\xA1");
}

// The longest leading part that forms a decimal number counts, after white space, and the rest is
// ignored: "12e1x" gives 120. An exponent without digits is left out, so "1e-" gives 1. Text with
// no number at the start gives 0, as do "inf" and "nan"; "0x10" stops after its first 0.
TEST(RecordLimit, TextIsReadLikeAtof) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"30", 30}, {"3abc", 3}, {"abc", 0}, {" 2", 2},  {"\t\n 7", 7}, {"2.5", 2.5}, {"1e1", 10}, {"1E+1", 10},
      {"1e", 1},  {"1e-", 1},  {"-1", -1}, {"+4", 4},  {".5", 0.5},   {"5.", 5},    {".", 0},    {"-", 0},
      {"", 0},    {"0x10", 0}, {"inf", 0}, {"nan", 0}, {"３", 0},     {"1 2", 1},   {"-0", 0},   {"12e1x", 120},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(capture::ReadRecordLimit(c.text), c.value) << c.text;
}

// The first argument is the limit, the second the counter. A counter equal to the limit is still
// within it, and a small tolerance is added: 3 exceeds 2.99999995 by 0.00000005 and passes, but
// exceeds 2.9999998 by 0.0000002 and fails.
TEST(RecordLimit, ACounterIsWithinWhileItDoesNotExceedTheLimit) {
  EXPECT_TRUE(capture::WithinRecordLimit(30, 30));
  EXPECT_FALSE(capture::WithinRecordLimit(30, 31));
  EXPECT_TRUE(capture::WithinRecordLimit(0, 0));
  EXPECT_FALSE(capture::WithinRecordLimit(0, 1));
  EXPECT_TRUE(capture::WithinRecordLimit(2.5, 2));
  EXPECT_FALSE(capture::WithinRecordLimit(2.5, 3));
  EXPECT_TRUE(capture::WithinRecordLimit(2.99999995, 3));  // inside the 0.0000001 of room
  EXPECT_FALSE(capture::WithinRecordLimit(2.9999998, 3));
  EXPECT_FALSE(capture::WithinRecordLimit(-1, 0));
}

TEST(RecordLimit, LimitTextsDecideHowManySendsAreListed) {
  struct Case {
    const char* limit;
    int listed;  // sends listed before the next one pauses
  } cases[] = {{"3abc", 3}, {"abc", 0}, {" 2", 2}, {"2.5", 2},       {"1e1", 10},
               {"-1", 0},   {"", 0},    {"0", 0},  {"2.99999995", 3}};
  // Both counting rules must treat the limit alike. The sends are GETs, so under the POST rule the
  // count of six never begins and only the limit can pause.
  for (const capture::StopRule rule : {capture::StopRule::kAfterCount, capture::StopRule::kAfterPost}) {
    for (const Case& c : cases) {
      capture::CaptureState state = Capturing();
      // One send more than the limit allows is played. For "2.5" the counts 1 and 2 are listed and
      // 3 pauses; for "-1" and "0" the very first send pauses.
      EXPECT_EQ(Play(&state, Options(rule, c.limit), Times(c.listed + 1, Send("GET /"))),
                Then(Times<std::string>(c.listed, "Send"), {"pause"}))
          << c.limit;
      // The send that goes over the limit also clears the counter, so the next start begins a full
      // new run.
      EXPECT_EQ(state.send_count, 0) << c.limit;
      EXPECT_FALSE(state.active) << c.limit;
    }
  }
}

// The limit is checked under every rule; without a counting rule the counter
// does not move, so it only bites when the counter is left over from a
// counting rule or the limit is below 0.
TEST(RecordLimit, WithoutACountingRuleOnlyALeftoverCounterOrANegativeLimitPauses) {
  capture::CaptureState state = Capturing();
  // Four sends under a counting rule leave the counter at 4, which the next Play meets with a
  // limit of 3.
  EXPECT_EQ(Play(&state, Options(capture::StopRule::kAfterCount, "30"), Times(4, Send("GET /"))), Times<std::string>(4, "Send"));
  EXPECT_EQ(state.send_count, 4);
  // The leftover 4 is over 3, so the first send pauses and resets the counter. After the start it
  // stays at 0, within the limit, and the send is listed.
  EXPECT_EQ(Play(&state, Options(capture::StopRule::kNone, "3"), {Send("GET /"), Start(), Send("GET /")}),
            (std::vector<std::string>{"pause", "Send"}));
  EXPECT_EQ(state.send_count, 0);

  capture::CaptureState negative = Capturing();
  // Resetting to 0 doesn't help against -1, since 0 is still over it; every start is followed by
  // another pause.
  EXPECT_EQ(Play(&negative, Options(capture::StopRule::kNone, "-1"), {Send("GET /"), Start(), Send("GET /")}),
            (std::vector<std::string>{"pause", "pause"}));
  capture::CaptureState text = Capturing();
  // The text "abc" reads as 0, and a counter that stays at 0 is within 0, so no send pauses.
  EXPECT_EQ(Play(&text, Options(capture::StopRule::kNone, "abc"), Times(3, Send("GET /"))), Times<std::string>(3, "Send"));
}

// Plays two pauses on one state, first by the send limit and then by the POST rule, and reads the
// fields after each. The receive count of 2 must survive both.
TEST(CaptureState, EachStopRuleClearsOnlyItsOwnState) {
  capture::CaptureState state = Capturing();
  // Two receives and a POST with two more sends, then the send limit fires.
  Play(&state, Options(capture::StopRule::kAfterPost, "3", true, true),
       {Recv("HTTP/1.1"), Recv("HTTP/1.1"), Send("POST /"), Send("a"), Send("b"), Send("c")});
  EXPECT_FALSE(state.active);
  EXPECT_EQ(state.send_count, 0);
  EXPECT_EQ(state.recv_count, 2);
  EXPECT_TRUE(state.post_seen);
  // The POST, "a" and "b" make 3. "c" was stopped by the limit and is not counted toward the six.
  EXPECT_EQ(state.post_record_count, 3);
  EXPECT_EQ(state.browser_process_id, kBrowser);

  // The POST rule fires: it clears the send count and its own state only.
  state.active = true;
  // Going on from 3, these sends bring the POST's count to 4, 5 and 6, and the sixth fires the
  // rule. The limit of 30 is high enough not to interfere.
  Play(&state, Options(capture::StopRule::kAfterPost, "30", true, true), {Send("d"), Send("e"), Send("f")});
  EXPECT_FALSE(state.active);
  EXPECT_EQ(state.send_count, 0);
  EXPECT_EQ(state.recv_count, 2);
  EXPECT_FALSE(state.post_seen);
  EXPECT_EQ(state.post_record_count, 0);
}

// Changes the rule between calls on one state. The POST's count must stand still while another
// rule is selected and continue when the POST rule returns, whereas the send count moves under
// both.
TEST(CaptureState, ThePostRuleIsOnlyFollowedWhileItIsSelected) {
  capture::CaptureState state = Capturing();
  Play(&state, Options(capture::StopRule::kAfterPost), {Send("POST /"), Send("a")});
  EXPECT_EQ(state.post_record_count, 2);
  // Counting by number meanwhile leaves the POST's count where it was.
  EXPECT_EQ(Play(&state, Options(capture::StopRule::kAfterCount), Times(6, Send("b"))), Times<std::string>(6, "Send"));
  EXPECT_EQ(state.post_record_count, 2);
  // Two sends under the POST rule and six under the count rule: both add to the same send counter.
  EXPECT_EQ(state.send_count, 8);
  // The POST's count goes from 2 through 3, 4 and 5 to 6, so the fourth send is listed and pauses.
  EXPECT_EQ(Play(&state, Options(capture::StopRule::kAfterPost), Times(4, Send("c"))),
            (std::vector<std::string>{"Send", "Send", "Send", "Send+pause"}));
}

// Signed overflow is undefined in C++, so the step past INT32_MAX has to be made in a way that
// wraps. Both counters are set to the last value and moved by a single send.
TEST(CaptureState, CountersWrapInsteadOfOverflowing) {
  capture::CaptureState state = Capturing();
  state.send_count = INT32_MAX;
  state.post_seen = true;
  state.post_record_count = INT32_MAX;
  // The limit 1e300 is above any 32-bit count, so the send limit can't fire and reset the counter
  // before its wrapped value is read.
  const capture::CaptureDecision d = capture::OnCaptureSend(&state, Options(capture::StopRule::kAfterPost, "1e300"), kBrowser, BytesOf("a"));
  EXPECT_TRUE(d.add);
  EXPECT_EQ(state.send_count, INT32_MIN);
  EXPECT_EQ(state.post_record_count, INT32_MIN);
}

}  // namespace
