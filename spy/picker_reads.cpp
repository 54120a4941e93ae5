#include "spy/picker_reads.h"

namespace spy {

bool PickerReads::Ask(HWND hwnd, POINT cursor, Question* send) {
  const Question question{hwnd, cursor, ++asked_};
  if (out_) {
    waiting_ = true;
    waiting_question_ = question;
    return false;
  }
  out_ = true;
  *send = question;
  return true;
}

void PickerReads::AnsweredHere() {
  shown_ = ++asked_;
  waiting_ = false;
}

PickerReads::AfterAnswer PickerReads::Answered(unsigned number) {
  AfterAnswer after;
  out_ = false;
  if (number > shown_) {
    after.show = true;
    shown_ = number;
  }
  if (waiting_) {
    waiting_ = false;
    out_ = true;
    after.send = true;
    after.question = waiting_question_;
  } else if (tree_due_ && shown_ == asked_) {
    tree_due_ = false;
    after.list_tree = true;
  }
  return after;
}

bool PickerReads::Released() {
  if (shown_ == asked_) return true;
  tree_due_ = true;
  return false;
}

}  // namespace spy
