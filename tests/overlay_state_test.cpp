// The capture overlay's state without its window: event sequences and the
// requests they give, the zones and pointers, the grab handles and the info
// panel.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tools/overlay_state.h"

namespace {

constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kDelete = 46;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

std::string Text(const OverlayRect& r) {
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
}

bool Nothing(const OverlayRequests& r) {
  return !r.release_mouse && !r.capture_mouse && !r.copy && !r.redraw && !r.show_screen_copy && !r.cursor &&
         !r.close && !r.refuse_close;
}

// A 1024 x 768 screen; Drag draws a new rectangle with the left button.
class OverlayTest : public ::testing::Test {
 protected:
  OverlayState state{1024, 768};

  void Drag(int from_x, int from_y, int to_x, int to_y) {
    state.LeftPressed(from_x, from_y);
    state.MouseMoved(to_x, to_y);
    state.LeftReleased(to_x, to_y);
  }
  // The pointer has to be over a grab point before the press takes it.
  void Adjust(int from_x, int from_y, int to_x, int to_y) {
    state.MouseMoved(from_x, from_y);
    state.LeftPressed(from_x, from_y);
    state.MouseMoved(to_x, to_y);
    state.LeftReleased(to_x, to_y);
  }
};

TEST_F(OverlayTest, TheRecordStartsZeroFilledWithTheOverlayPointer) {
  EXPECT_EQ(state.sel_rect(), (OverlayRect{0, 0, 0, 0}));
  EXPECT_FALSE(state.has_selection());
  EXPECT_FALSE(state.pressed());
  EXPECT_EQ(state.cursor(), OverlayCursor::kOverlay);
}

TEST_F(OverlayTest, APressCapturesTheMouseAndStartsARectangle) {
  const OverlayRequests press = state.LeftPressed(30, 40);
  EXPECT_TRUE(press.capture_mouse);
  EXPECT_TRUE(press.redraw);
  EXPECT_FALSE(press.release_mouse);
  EXPECT_TRUE(state.pressed());
  EXPECT_EQ(state.sel_rect(), (OverlayRect{30, 40, 30, 40}));
  EXPECT_EQ(state.move_anchor(), (OverlayPoint{30, 40}));
  EXPECT_EQ(state.press_point(), (OverlayPoint{30, 40}));

  EXPECT_TRUE(state.MouseMoved(35, 50).redraw);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{30, 40, 35, 50}));
  EXPECT_FALSE(state.has_selection());

  const OverlayRequests release = state.LeftReleased(35, 50);
  EXPECT_TRUE(release.release_mouse);
  EXPECT_TRUE(release.redraw);
  EXPECT_TRUE(state.has_selection());
  EXPECT_FALSE(state.pressed());
  // The release ends on the bottom-right handle, and the pointer says so.
  EXPECT_EQ(release.cursor, OverlayCursor::kSizeNwse);
}

TEST_F(OverlayTest, ADragBackwardsGivesTheSameSelectionAsTheForwardDrag) {
  state.LeftPressed(50, 40);
  state.MouseMoved(30, 20);
  state.MouseMoved(10, 10);
  // During the drag the corners are crossed; the panel shows them ordered.
  EXPECT_EQ(state.sel_rect(), (OverlayRect{50, 40, 10, 10}));
  const auto lines = InfoPanelLines(OrderedRect(state.sel_rect()), 10, 10);
  EXPECT_EQ(lines[1], "(10,10)");
  EXPECT_EQ(lines[3], "(41,31)");
  state.LeftReleased(10, 10);

  OverlayState forward(1024, 768);
  forward.LeftPressed(10, 10);
  forward.MouseMoved(50, 40);
  forward.LeftReleased(50, 40);

  EXPECT_EQ(state.sel_rect(), (OverlayRect{10, 10, 50, 40}));
  EXPECT_EQ(state.sel_rect(), forward.sel_rect());
  EXPECT_TRUE(state.has_selection());
  EXPECT_TRUE(forward.has_selection());
  EXPECT_EQ(state.handles(), forward.handles());
}

TEST_F(OverlayTest, TheSizeCountsBothBorderPixelsAndSoDoesTheCopy) {
  Drag(10, 10, 19, 14);
  const OverlayRect sel = state.sel_rect();
  EXPECT_EQ(sel.Width(), 10);
  EXPECT_EQ(sel.Height(), 5);
  EXPECT_EQ(InfoPanelLines(sel, 19, 14)[3], "(10,5)");

  const OverlayRequests copy = state.DoubleClicked(15, 12);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (OverlayRect{10, 10, 19, 14}));
  EXPECT_EQ(copy.copy->Width(), 10);
  EXPECT_EQ(copy.copy->Height(), 5);
  EXPECT_TRUE(copy.close);
  EXPECT_TRUE(copy.release_mouse);
  EXPECT_TRUE(copy.show_screen_copy);
  EXPECT_FALSE(state.has_selection());
  EXPECT_EQ(state.sel_rect(), (OverlayRect{-1, -1, -1, -1}));
}

TEST_F(OverlayTest, ADoubleClickOutsideTheSelectionOrWithoutOneDoesNothing) {
  EXPECT_TRUE(Nothing(state.DoubleClicked(0, 0)));
  Drag(10, 10, 19, 14);
  EXPECT_TRUE(Nothing(state.DoubleClicked(20, 12)));
  EXPECT_TRUE(Nothing(state.DoubleClicked(15, 9)));
  EXPECT_TRUE(state.has_selection());
  // The border itself is inside.
  EXPECT_TRUE(state.DoubleClicked(19, 14).copy);
}

TEST_F(OverlayTest, EnterCopiesTheSelectionAndCloses) {
  EXPECT_TRUE(Nothing(state.KeyPressed(kEnter, false, 0, 0)));  // nothing selected
  Drag(10, 10, 19, 14);
  const OverlayRequests enter = state.KeyPressed(kEnter, false, 500, 500);
  ASSERT_TRUE(enter.copy);
  EXPECT_EQ(*enter.copy, (OverlayRect{10, 10, 19, 14}));
  EXPECT_TRUE(enter.close);
}

TEST_F(OverlayTest, EscClearsTheSelectionAndASecondEscCloses) {
  Drag(10, 10, 19, 14);
  const OverlayRequests first = state.KeyPressed(kEsc, false, 15, 12);
  EXPECT_TRUE(first.release_mouse);
  EXPECT_TRUE(first.show_screen_copy);
  EXPECT_EQ(first.cursor, OverlayCursor::kOverlay);
  EXPECT_FALSE(first.close);
  EXPECT_FALSE(first.copy);
  EXPECT_FALSE(state.has_selection());
  EXPECT_EQ(state.sel_rect(), (OverlayRect{-1, -1, -1, -1}));

  const OverlayRequests second = state.KeyPressed(kEsc, false, 15, 12);
  EXPECT_TRUE(second.close);
  EXPECT_FALSE(second.copy);
}

TEST_F(OverlayTest, EscWithAModifierDoesNothing) {
  Drag(10, 10, 19, 14);
  EXPECT_TRUE(Nothing(state.KeyPressed(kEsc, true, 15, 12)));
  EXPECT_TRUE(state.has_selection());
  OverlayState idle(1024, 768);
  EXPECT_TRUE(Nothing(idle.KeyPressed(kEsc, true, 15, 12)));
}

TEST_F(OverlayTest, DeleteClearsLikeEscButOnlyASelection) {
  EXPECT_TRUE(Nothing(state.KeyPressed(kDelete, false, 0, 0)));  // Delete never closes
  Drag(10, 10, 19, 14);
  const OverlayRequests del = state.KeyPressed(kDelete, false, 15, 12);
  EXPECT_TRUE(del.show_screen_copy);
  EXPECT_FALSE(del.close);
  EXPECT_FALSE(state.has_selection());
  EXPECT_TRUE(Nothing(state.KeyPressed(kDelete, false, 15, 12)));
}

TEST_F(OverlayTest, TheRightButtonClearsASelectionAndThenCloses) {
  Drag(10, 10, 19, 14);
  const OverlayRequests clear = state.RightReleased();
  EXPECT_TRUE(clear.show_screen_copy);
  EXPECT_FALSE(clear.close);
  EXPECT_FALSE(state.has_selection());
  EXPECT_TRUE(state.RightReleased().close);
}

TEST_F(OverlayTest, ArrowKeysMoveTheSelectionPastTheEdgeAndTheCopyIsClipped) {
  Drag(1014, 758, 1023, 767);  // the bottom-right 10 x 10 pixels
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(state.KeyPressed(kRight, false, 0, 0).redraw);
  for (int i = 0; i < 2; ++i) state.KeyPressed(kDown, false, 0, 0);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{1018, 760, 1027, 769}));
  const OverlayRequests enter = state.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(enter.copy);
  EXPECT_EQ(*enter.copy, (OverlayRect{1018, 760, 1023, 767}));

  OverlayState top_left(1024, 768);
  top_left.LeftPressed(0, 0);
  top_left.MouseMoved(9, 9);
  top_left.LeftReleased(9, 9);
  for (int i = 0; i < 3; ++i) top_left.KeyPressed(kLeft, false, 0, 0);
  top_left.KeyPressed(kUp, false, 0, 0);
  EXPECT_EQ(top_left.sel_rect(), (OverlayRect{-3, -1, 6, 8}));
  const OverlayRequests copy = top_left.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (OverlayRect{0, 0, 6, 8}));
}

TEST_F(OverlayTest, ASelectionMovedWhollyOffTheScreenCopiesNothing) {
  Drag(0, 0, 4, 4);
  for (int i = 0; i < 6; ++i) state.KeyPressed(kLeft, false, 0, 0);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{-6, 0, -2, 4}));
  const OverlayRequests enter = state.KeyPressed(kEnter, false, 0, 0);
  EXPECT_FALSE(enter.copy);
  EXPECT_TRUE(enter.close);
}

TEST_F(OverlayTest, ArrowKeysWithoutASelectionDoNothing) {
  for (int key : {kLeft, kUp, kRight, kDown}) EXPECT_TRUE(Nothing(state.KeyPressed(key, false, 0, 0)));
  EXPECT_EQ(state.sel_rect(), (OverlayRect{0, 0, 0, 0}));
}

TEST_F(OverlayTest, AfterAnArrowKeyThePointerFollowsWhatIsNowUnderIt) {
  Drag(100, 100, 200, 160);
  state.MouseMoved(97, 100);
  EXPECT_EQ(state.cursor(), OverlayCursor::kOverlay);
  // The top-left handle now reaches from 97 to 101.
  const OverlayRequests left = state.KeyPressed(kLeft, false, 97, 100);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{99, 100, 199, 160}));
  EXPECT_EQ(state.handles()[0], (OverlayRect{97, 98, 101, 102}));
  EXPECT_EQ(left.cursor, OverlayCursor::kSizeNwse);
  // The pointer is set only when it changes.
  EXPECT_FALSE(state.KeyPressed(kDown, false, 97, 100).cursor);
}

TEST_F(OverlayTest, APressOutsideTheSelectionDoesNothing) {
  Drag(100, 100, 200, 160);
  state.MouseMoved(300, 300);
  EXPECT_TRUE(Nothing(state.LeftPressed(300, 300)));
  EXPECT_FALSE(state.pressed());
  EXPECT_TRUE(Nothing(state.MouseMoved(350, 320)));
  state.LeftReleased(350, 320);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{100, 100, 200, 160}));
  EXPECT_TRUE(state.has_selection());
}

TEST_F(OverlayTest, TheRightButtonDuringADragLeavesNoSelectionAfterTheRelease) {
  state.LeftPressed(10, 10);
  state.MouseMoved(50, 40);
  const OverlayRequests cancel = state.RightReleased();
  EXPECT_FALSE(cancel.close);  // a drag was going on: the overlay stays
  EXPECT_TRUE(state.drag_cancelled());
  EXPECT_FALSE(state.pressed());
  EXPECT_EQ(state.sel_rect(), (OverlayRect{-1, -1, -1, -1}));

  EXPECT_TRUE(Nothing(state.MouseMoved(60, 50)));
  state.LeftReleased(60, 50);
  EXPECT_FALSE(state.has_selection());
  EXPECT_FALSE(state.drag_cancelled());
  // A new rectangle can be drawn at once.
  EXPECT_TRUE(state.LeftPressed(5, 5).capture_mouse);
}

TEST_F(OverlayTest, EscDuringAnAdjustingDragRemovesTheSelection) {
  Drag(100, 100, 200, 160);
  state.MouseMoved(150, 130);
  state.LeftPressed(150, 130);
  EXPECT_FALSE(state.KeyPressed(kEsc, false, 150, 130).close);
  EXPECT_TRUE(state.drag_cancelled());
  state.MouseMoved(170, 140);
  state.LeftReleased(170, 140);
  EXPECT_FALSE(state.has_selection());
  EXPECT_FALSE(state.drag_cancelled());
}

TEST_F(OverlayTest, AReleaseAtTheStartingPointMakesNoSelection) {
  state.LeftPressed(30, 30);
  state.MouseMoved(40, 35);
  state.MouseMoved(30, 30);
  const OverlayRequests release = state.LeftReleased(30, 30);
  EXPECT_TRUE(release.release_mouse);
  EXPECT_FALSE(release.redraw);
  EXPECT_FALSE(state.has_selection());
  EXPECT_TRUE(state.LeftPressed(31, 31).capture_mouse);
}

TEST(HitZone, EveryZoneAndItsPointer) {
  const OverlayRect sel{100, 100, 200, 160};
  const OverlayHandles handles = HandleRects(sel);
  struct Case {
    int x, y, zone;
  } cases[] = {
      {200, 160, kZoneBottomRight}, {202, 162, kZoneBottomRight}, {198, 158, kZoneBottomRight},
      {100, 100, kZoneTopLeft},     {98, 98, kZoneTopLeft},       {102, 102, kZoneTopLeft},
      {150, 100, kZoneTop},         {150, 98, kZoneTop},
      // The top edge counts from x1 - 1 to x2 - 3.
      {103, 100, kZoneTop},         {197, 100, kZoneTop},         {198, 100, kZoneTopRight},
      {97, 100, kZoneNone},         {140, 101, kZoneInside},      {200, 100, kZoneTopRight},
      {100, 130, kZoneLeft},        {100, 103, kZoneLeft},        {100, 157, kZoneLeft},
      {100, 158, kZoneBottomLeft},  {200, 130, kZoneRight},       {200, 103, kZoneRight},
      {200, 157, kZoneRight},       {203, 130, kZoneNone},        {100, 160, kZoneBottomLeft},
      {150, 160, kZoneBottom},      {120, 160, kZoneBottom},      {197, 160, kZoneBottom},
      {97, 160, kZoneNone},         {150, 130, kZoneInside},      {101, 101, kZoneTopLeft},
      {103, 103, kZoneInside},      {201, 161, kZoneBottomRight}, {150, 161, kZoneBottom},
      {150, 163, kZoneNone},        {0, 0, kZoneNone},
  };
  for (const Case& c : cases) EXPECT_EQ(HitZoneAt(sel, handles, c.x, c.y), c.zone) << c.x << "," << c.y;
  // Crossed corners are tested ordered.
  EXPECT_EQ(HitZoneAt({200, 160, 100, 100}, handles, 150, 130), kZoneInside);

  const std::pair<int, OverlayCursor> cursors[] = {
      {kZoneNone, OverlayCursor::kOverlay},       {kZoneTopLeft, OverlayCursor::kSizeNwse},
      {kZoneTop, OverlayCursor::kSizeNs},         {kZoneTopRight, OverlayCursor::kSizeNesw},
      {kZoneLeft, OverlayCursor::kSizeWe},        {kZoneRight, OverlayCursor::kSizeWe},
      {kZoneBottomLeft, OverlayCursor::kSizeNesw}, {kZoneBottom, OverlayCursor::kSizeNs},
      {kZoneBottomRight, OverlayCursor::kSizeNwse}, {kZoneInside, OverlayCursor::kSizeAll},
  };
  for (const auto& [zone, cursor] : cursors) EXPECT_EQ(CursorForZone(zone), cursor) << zone;
}

TEST(HitZone, OnATinySelectionTheBottomRightHandleWins) {
  const OverlayRect sel{10, 10, 11, 11};
  EXPECT_EQ(HitZoneAt(sel, HandleRects(sel), 10, 10), kZoneBottomRight);
}

TEST_F(OverlayTest, MovingOverTheSelectionSetsThePointerOnlyWhenItChanges) {
  Drag(100, 100, 200, 160);  // ends on the bottom-right handle
  EXPECT_EQ(state.cursor(), OverlayCursor::kSizeNwse);
  EXPECT_FALSE(state.MouseMoved(199, 159).cursor);
  EXPECT_EQ(state.MouseMoved(150, 130).cursor, OverlayCursor::kSizeAll);
  EXPECT_EQ(state.MouseMoved(150, 100).cursor, OverlayCursor::kSizeNs);
  EXPECT_EQ(state.MouseMoved(300, 300).cursor, OverlayCursor::kOverlay);
  EXPECT_FALSE(state.MouseMoved(310, 300).cursor);
}

TEST_F(OverlayTest, AdjustingByEachZoneMovesItsEdges) {
  struct Case {
    int zone;
    int grab_x, grab_y;
    OverlayRect after;  // grabbed and moved by (+7, +5)
  } cases[] = {
      {kZoneTopLeft, 100, 100, {107, 105, 200, 160}},    {kZoneTop, 150, 100, {100, 105, 200, 160}},
      {kZoneTopRight, 200, 100, {100, 105, 207, 160}},   {kZoneLeft, 100, 130, {107, 100, 200, 160}},
      {kZoneRight, 200, 130, {100, 100, 207, 160}},      {kZoneBottomLeft, 100, 160, {107, 100, 200, 165}},
      {kZoneBottom, 150, 160, {100, 100, 200, 165}},     {kZoneBottomRight, 200, 160, {100, 100, 207, 165}},
      {kZoneInside, 150, 130, {107, 105, 207, 165}},
  };
  for (const Case& c : cases) {
    OverlayState s(1024, 768);
    s.LeftPressed(100, 100);
    s.MouseMoved(200, 160);
    s.LeftReleased(200, 160);
    s.MouseMoved(c.grab_x, c.grab_y);
    const OverlayRequests press = s.LeftPressed(c.grab_x, c.grab_y);
    EXPECT_FALSE(press.capture_mouse) << c.zone;
    EXPECT_TRUE(s.adjusting()) << c.zone;
    EXPECT_EQ(s.hit_zone(), c.zone);
    EXPECT_EQ(s.move_anchor(), (OverlayPoint{100, 100})) << c.zone;
    EXPECT_TRUE(s.MouseMoved(c.grab_x + 7, c.grab_y + 5).redraw) << c.zone;
    // The zone stays fixed for the whole drag.
    s.MouseMoved(c.grab_x + 3, c.grab_y + 2);
    EXPECT_EQ(s.hit_zone(), c.zone);
    s.MouseMoved(c.grab_x + 7, c.grab_y + 5);
    s.LeftReleased(c.grab_x + 7, c.grab_y + 5);
    EXPECT_EQ(s.sel_rect(), c.after) << c.zone << ": " << Text(s.sel_rect());
    EXPECT_TRUE(s.has_selection()) << c.zone;
    EXPECT_FALSE(s.adjusting()) << c.zone;
    EXPECT_EQ(s.handles(), HandleRects(c.after)) << c.zone;
  }
}

TEST_F(OverlayTest, AnEdgeDraggedPastTheOtherIsOrderedAtTheRelease) {
  Drag(100, 100, 200, 160);
  state.MouseMoved(100, 130);
  state.LeftPressed(100, 130);
  state.MouseMoved(250, 130);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{250, 100, 200, 160}));
  state.LeftReleased(250, 130);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{200, 100, 250, 160}));
}

TEST_F(OverlayTest, ACloseRequestClearsASelectionFirst) {
  Drag(10, 10, 19, 14);
  const OverlayRequests first = state.CloseRequested();
  EXPECT_TRUE(first.refuse_close);
  EXPECT_FALSE(first.close);
  EXPECT_TRUE(first.show_screen_copy);
  EXPECT_FALSE(state.has_selection());

  const OverlayRequests second = state.CloseRequested();
  EXPECT_TRUE(second.close);
  EXPECT_FALSE(second.refuse_close);
  EXPECT_FALSE(second.show_screen_copy);

  OverlayState drawing(1024, 768);
  drawing.LeftPressed(10, 10);
  EXPECT_TRUE(drawing.CloseRequested().close);
}

TEST_F(OverlayTest, ALaterOverlayStartsFromWhatTheLastOneLeft) {
  Drag(10, 10, 59, 44);
  state.MouseMoved(30, 30);
  EXPECT_EQ(state.cursor(), OverlayCursor::kSizeAll);
  state.KeyPressed(kEsc, false, 30, 30);
  EXPECT_TRUE(state.KeyPressed(kEsc, false, 30, 30).close);
  state.Reopen(800, 600);
  EXPECT_EQ(state.sel_rect(), (OverlayRect{-1, -1, -1, -1}));
  EXPECT_EQ(state.cursor(), OverlayCursor::kOverlay);
  Drag(790, 590, 810, 610);
  const OverlayRequests copy = state.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (OverlayRect{790, 590, 799, 599}));
}

TEST(Handles, SquaresOfFivePixelsAroundCornersAndMiddles) {
  const OverlayHandles h = HandleRects({10, 20, 30, 41});
  const OverlayHandles expected = {{{8, 18, 12, 22},
                                    {18, 18, 22, 22},
                                    {28, 18, 32, 22},
                                    {8, 28, 12, 32},
                                    {28, 28, 32, 32},
                                    {8, 39, 12, 43},
                                    {18, 39, 22, 43},
                                    {28, 39, 32, 43}}};
  EXPECT_EQ(h, expected);
  // Halves are cut toward zero, also left of the screen.
  EXPECT_EQ(HandleRects({-5, -5, 0, 0})[1], (OverlayRect{-4, -7, 0, -3}));
}

TEST(InfoPanel, PlacedBesideTheCursorAwayFromTheRightAndTopEdges) {
  struct Case {
    int cx, cy;
    OverlayPoint place;
  } cases[] = {
      {500, 500, {508, 420}},  // away from the edges: right of the cursor and above it
      {954, 84, {962, 4}},     // x = width - 70 and y = 84 are not yet near the edges
      {955, 83, {891, 91}},    // right of width - 70: left of the cursor; top 84 rows: below it
      {0, 0, {8, 8}},
      {1023, 767, {959, 687}},
  };
  for (const Case& c : cases) {
    const OverlayPoint p = InfoPanelPlace(c.cx, c.cy, 1024);
    EXPECT_EQ(p, c.place) << c.cx << "," << c.cy << " -> " << p.x << "," << p.y;
  }
  EXPECT_EQ(InfoPanelFrame({508, 420}), (OverlayRect{505, 417, 563, 495}));
}

TEST(InfoPanel, SixLinesWithTheCloseDroppedFromAThousandOn) {
  const auto lines = InfoPanelLines({10, 10, 19, 14}, 19, 14);
  const std::array<std::string, 6> expected = {"顶点位置", "(10,10)", "矩形大小", "(10,5)", "光标坐标", "(19,14)"};
  EXPECT_EQ(lines, expected);

  struct Case {
    OverlayRect sel;
    int cx;
    const char* size;
    const char* cursor;
  } cases[] = {
      {{0, 0, 998, 9}, 999, "(999,10)", "(999,5)"},
      {{0, 0, 999, 9}, 1000, "(1000,10", "(1000,5"},
      {{0, 0, 9, 999}, 5, "(10,1000)", "(5,5)"},  // only the width counts
      {{24, 0, 1223, 0}, 1223, "(1200,1", "(1223,5"},
  };
  for (const Case& c : cases) {
    const auto l = InfoPanelLines(c.sel, c.cx, 5);
    EXPECT_EQ(l[3], c.size) << Text(c.sel);
    EXPECT_EQ(l[5], c.cursor) << c.cx;
  }
  EXPECT_EQ(InfoPanelLines({-3, -1, 6, 8}, 0, 0)[1], "(-3,-1)");
}

TEST(InfoPanel, AThousandWideDragOnAThousandWideScreen) {
  // A width of a thousand reached by a drag on a screen of exactly 1000.
  OverlayState s(1000, 700);
  s.LeftPressed(999, 10);
  s.MouseMoved(0, 20);
  EXPECT_EQ(InfoPanelLines(OrderedRect(s.sel_rect()), 0, 20)[3], "(1000,11");
  EXPECT_EQ(InfoPanelPlace(0, 20, 1000), (OverlayPoint{8, 28}));
  EXPECT_EQ(InfoPanelPlace(999, 20, 1000), (OverlayPoint{935, 28}));
}

TEST(OverlayInput, AbsurdCoordinatesStayDefined) {
  OverlayState s(2147483647, -2147483647 - 1);
  s.LeftPressed(-2147483647 - 1, 2147483647);
  s.MouseMoved(2147483647, -2147483647 - 1);
  s.LeftReleased(2147483647, 2147483647);
  s.MouseMoved(0, 0);
  s.LeftPressed(0, 0);
  s.MouseMoved(2147483647, 2147483647);
  for (int i = 0; i < 3; ++i) s.KeyPressed(kRight, false, 2147483647, 0);
  s.KeyPressed(kEnter, false, 0, 0);
  const OverlayRect huge{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
  HitZoneAt(huge, HandleRects(huge), 2147483647, 0);
  InfoPanelLines(huge, 2147483647, 0);
  InfoPanelFrame(InfoPanelPlace(2147483647, 2147483647, -2147483647 - 1));
  SUCCEED();
}

}  // namespace
