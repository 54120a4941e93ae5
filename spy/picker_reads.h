// The picker's questions about the windows it passes over. Reading a window
// of another program waits on that window's thread (its text is asked with
// messages), so the spy window asks on a worker and shows the answer when
// it comes. One question is out at a time; a move meanwhile puts its
// question in the place of the one waiting, so that at most one waits and
// a slow window never piles questions up. An answer older than one shown
// is dropped, and a pick's release lists the tree once the last question
// asked has its answer. Plain: the spy window sends the questions.
#pragma once

#include <windows.h>

namespace spy {

class PickerReads {
 public:
  struct Question {
    HWND hwnd = nullptr;
    POINT cursor{};
    unsigned number = 0;  // a later question has a greater number
  };

  // A press begins a pick: a release still waiting for an answer lists no
  // tree any more (this pick's release will).
  void Pressed() { tree_due_ = false; }
  // A move's question about the window: true, with *send, when it is to be
  // sent now; false when it waits for the one out.
  bool Ask(HWND hwnd, POINT cursor, Question* send);
  // A question answered at once on the window's thread (about a window of
  // its own): its answer is the newest, and the one waiting is dropped.
  void AnsweredHere();

  struct AfterAnswer {
    bool show = false;       // the answer is newer than every one shown
    bool list_tree = false;  // the release waited for it
    bool send = false;       // `question` is to be sent now
    Question question;
  };
  // The answer to the question out, number `number`, came.
  AfterAnswer Answered(unsigned number);
  // The pick's release: true when the tree is to be listed now (the
  // newest question asked is answered); else an answer says when.
  bool Released();

 private:
  unsigned asked_ = 0;  // the number of the newest question asked
  unsigned shown_ = 0;  // the number of the newest answer shown
  bool out_ = false;
  bool waiting_ = false;
  Question waiting_question_;
  bool tree_due_ = false;
};

}  // namespace spy
