// The capture overlay's state without its window: event sequences and the
// requests they give, the zones and pointers, the grab handles and the info
// panel, on one monitor and on a desktop of two.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tools/overlay_state.h"

namespace {

// Feeds mouse, key and close events to the overlay's state and checks what it keeps and what
// requests each event returns. A press, moves and a release make a rectangle whose corners are
// both part of it; it may be crossed while the button is down and is ordered at the release.
// Handles, hit zones and the pointer's shape follow from that rectangle, and a move has to settle
// the zone before a press can grab it. Later tests add a list of windows, which a plain click can
// select, then the pixel colour and the magnifier. Tables cover the geometry functions, and a
// random walk covers their invariants.
constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kDelete = 46;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

// For the messages of failed checks; it prints the corners as stored, so crossed ones can be
// recognised.
std::string Text(const tools::OverlayRect& r) {
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
}

// Looks at these eight requests alone. repaint, clipboard_text and move_pointer are not among
// them, so a test that depends on those has to check them itself.
bool Nothing(const tools::OverlayRequests& r) {
  return !r.release_mouse && !r.capture_mouse && !r.copy && !r.redraw && !r.show_screen_copy && !r.cursor &&
         !r.close && !r.refuse_close;
}

// A 1024 x 768 screen; Drag draws a new rectangle with the left button.
class OverlayTest : public ::testing::Test {
 protected:
  // The last pixel of this screen is (1023,767); clipped copies end there.
  tools::OverlayState state{1024, 768};

  // Needs a state without a selection. Once there is one, a press adjusts it or does nothing, and
  // no new rectangle is begun.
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

// A new state has all zeros, while a cleared selection leaves -1 in all four corners.
// has_selection, not the rectangle, tells whether anything is selected.
TEST_F(OverlayTest, TheRecordStartsZeroFilledWithTheOverlayPointer) {
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{0, 0, 0, 0}));
  EXPECT_FALSE(state.has_selection());
  EXPECT_FALSE(state.pressed());
  EXPECT_EQ(state.cursor(), tools::OverlayCursor::kOverlay);
}

TEST_F(OverlayTest, APressCapturesTheMouseAndStartsARectangle) {
  const tools::OverlayRequests press = state.LeftPressed(30, 40);
  EXPECT_TRUE(press.capture_mouse);
  EXPECT_TRUE(press.redraw);
  EXPECT_FALSE(press.release_mouse);
  EXPECT_TRUE(state.pressed());
  // Both corners start on the pressed pixel; the moves then shift the second one and leave the
  // first.
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{30, 40, 30, 40}));
  EXPECT_EQ(state.move_anchor(), (tools::OverlayPoint{30, 40}));
  EXPECT_EQ(state.press_point(), (tools::OverlayPoint{30, 40}));

  EXPECT_TRUE(state.MouseMoved(35, 50).redraw);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{30, 40, 35, 50}));
  // Drawing alone does not select: the rectangle counts as a selection from the release on.
  EXPECT_FALSE(state.has_selection());

  const tools::OverlayRequests release = state.LeftReleased(35, 50);
  EXPECT_TRUE(release.release_mouse);
  EXPECT_TRUE(release.redraw);
  EXPECT_TRUE(state.has_selection());
  EXPECT_FALSE(state.pressed());
  // The release ends on the bottom-right handle, and the pointer says so.
  EXPECT_EQ(release.cursor, tools::OverlayCursor::kSizeNwse);
}

TEST_F(OverlayTest, ADragBackwardsGivesTheSameSelectionAsTheForwardDrag) {
  state.LeftPressed(50, 40);
  state.MouseMoved(30, 20);
  state.MouseMoved(10, 10);
  // During the drag the corners are crossed; the panel shows them ordered.
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{50, 40, 10, 10}));
  // The panel gets an ordered copy, as the raw corners are still crossed here. Its size counts
  // both ends: 50 - 10 + 1 = 41 and 40 - 10 + 1 = 31.
  const auto lines = tools::InfoPanelLines(tools::OrderedRect(state.sel_rect()), 10, 10);
  EXPECT_EQ(lines[1], "(10,10)");
  EXPECT_EQ(lines[3], "(41,31)");
  state.LeftReleased(10, 10);

  tools::OverlayState forward(1024, 768);
  forward.LeftPressed(10, 10);
  forward.MouseMoved(50, 40);
  forward.LeftReleased(50, 40);

  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{10, 10, 50, 40}));
  EXPECT_EQ(state.sel_rect(), forward.sel_rect());
  EXPECT_TRUE(state.has_selection());
  EXPECT_TRUE(forward.has_selection());
  // The handles have to come from the ordered rectangle, or the two drags would list the same
  // squares in a different order.
  EXPECT_EQ(state.handles(), forward.handles());
}

// Both corners belong to the selection, so 10 to 19 is ten pixels and 10 to 14 is five. Panel,
// selection and copy have to agree on this, or the copied picture would be one pixel off the size
// shown.
TEST_F(OverlayTest, TheSizeCountsBothBorderPixelsAndSoDoesTheCopy) {
  Drag(10, 10, 19, 14);
  const tools::OverlayRect sel = state.sel_rect();
  EXPECT_EQ(sel.Width(), 10);
  EXPECT_EQ(sel.Height(), 5);
  EXPECT_EQ(tools::InfoPanelLines(sel, 19, 14)[3], "(10,5)");

  const tools::OverlayRequests copy = state.DoubleClicked(15, 12);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (tools::OverlayRect{10, 10, 19, 14}));
  EXPECT_EQ(copy.copy->Width(), 10);
  EXPECT_EQ(copy.copy->Height(), 5);
  EXPECT_TRUE(copy.close);
  EXPECT_TRUE(copy.release_mouse);
  EXPECT_TRUE(copy.show_screen_copy);
  EXPECT_FALSE(state.has_selection());
  // The copy request carries its own rectangle, so clearing the state's record in the same step
  // does not harm it.
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{-1, -1, -1, -1}));
}

TEST_F(OverlayTest, ADoubleClickOutsideTheSelectionOrWithoutOneDoesNothing) {
  EXPECT_TRUE(Nothing(state.DoubleClicked(0, 0)));
  Drag(10, 10, 19, 14);
  // x = 20 is one past the right border at 19; y = 9 below is one above the top border at 10.
  EXPECT_TRUE(Nothing(state.DoubleClicked(20, 12)));
  EXPECT_TRUE(Nothing(state.DoubleClicked(15, 9)));
  EXPECT_TRUE(state.has_selection());
  // The border itself is inside.
  EXPECT_TRUE(state.DoubleClicked(19, 14).copy);
}

TEST_F(OverlayTest, EnterCopiesTheSelectionAndCloses) {
  EXPECT_TRUE(Nothing(state.KeyPressed(kEnter, false, 0, 0)));  // nothing selected
  Drag(10, 10, 19, 14);
  // Enter goes by the selection alone; the cursor at (500,500) is far outside it.
  const tools::OverlayRequests enter = state.KeyPressed(kEnter, false, 500, 500);
  ASSERT_TRUE(enter.copy);
  EXPECT_EQ(*enter.copy, (tools::OverlayRect{10, 10, 19, 14}));
  EXPECT_TRUE(enter.close);
}

// Esc works in two steps. The first drops the selection and leaves the overlay open with its basic
// pointer; with nothing left to drop, the second closes it without a copy.
TEST_F(OverlayTest, EscClearsTheSelectionAndASecondEscCloses) {
  Drag(10, 10, 19, 14);
  const tools::OverlayRequests first = state.KeyPressed(kEsc, false, 15, 12);
  EXPECT_TRUE(first.release_mouse);
  EXPECT_TRUE(first.show_screen_copy);
  EXPECT_EQ(first.cursor, tools::OverlayCursor::kOverlay);
  EXPECT_FALSE(first.close);
  EXPECT_FALSE(first.copy);
  EXPECT_FALSE(state.has_selection());
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{-1, -1, -1, -1}));

  const tools::OverlayRequests second = state.KeyPressed(kEsc, false, 15, 12);
  EXPECT_TRUE(second.close);
  EXPECT_FALSE(second.copy);
}

// The second argument says that a modifier is held. Both states are tried because a plain Esc
// would act in each: clear the selection in the first, close the idle overlay in the second.
TEST_F(OverlayTest, EscWithAModifierDoesNothing) {
  Drag(10, 10, 19, 14);
  EXPECT_TRUE(Nothing(state.KeyPressed(kEsc, true, 15, 12)));
  EXPECT_TRUE(state.has_selection());
  tools::OverlayState idle(1024, 768);
  EXPECT_TRUE(Nothing(idle.KeyPressed(kEsc, true, 15, 12)));
}

TEST_F(OverlayTest, DeleteClearsLikeEscButOnlyASelection) {
  EXPECT_TRUE(Nothing(state.KeyPressed(kDelete, false, 0, 0)));  // Delete never closes
  Drag(10, 10, 19, 14);
  const tools::OverlayRequests del = state.KeyPressed(kDelete, false, 15, 12);
  EXPECT_TRUE(del.show_screen_copy);
  EXPECT_FALSE(del.close);
  EXPECT_FALSE(state.has_selection());
  // This is where Delete parts from Esc: with no selection left it asks for nothing, where Esc
  // would ask to close.
  EXPECT_TRUE(Nothing(state.KeyPressed(kDelete, false, 15, 12)));
}

// The same two steps as Esc, taken when the right button is released.
TEST_F(OverlayTest, TheRightButtonClearsASelectionAndThenCloses) {
  Drag(10, 10, 19, 14);
  const tools::OverlayRequests clear = state.RightReleased();
  EXPECT_TRUE(clear.show_screen_copy);
  EXPECT_FALSE(clear.close);
  EXPECT_FALSE(state.has_selection());
  EXPECT_TRUE(state.RightReleased().close);
}

// The selection itself is not held at the screen's edge. Four steps right and two down turn
// (1014,758)-(1023,767) into (1018,760)-(1027,769), still 10 x 10; only the copy is cut to the
// last pixel, (1023,767).
TEST_F(OverlayTest, ArrowKeysMoveTheSelectionPastTheEdgeAndTheCopyIsClipped) {
  Drag(1014, 758, 1023, 767);  // the bottom-right 10 x 10 pixels
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(state.KeyPressed(kRight, false, 0, 0).redraw);
  for (int i = 0; i < 2; ++i) state.KeyPressed(kDown, false, 0, 0);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{1018, 760, 1027, 769}));
  const tools::OverlayRequests enter = state.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(enter.copy);
  EXPECT_EQ(*enter.copy, (tools::OverlayRect{1018, 760, 1023, 767}));

  // The same at the other two edges: negative corners stay in the state, and the copy starts at 0.
  tools::OverlayState top_left(1024, 768);
  top_left.LeftPressed(0, 0);
  top_left.MouseMoved(9, 9);
  top_left.LeftReleased(9, 9);
  for (int i = 0; i < 3; ++i) top_left.KeyPressed(kLeft, false, 0, 0);
  top_left.KeyPressed(kUp, false, 0, 0);
  EXPECT_EQ(top_left.sel_rect(), (tools::OverlayRect{-3, -1, 6, 8}));
  const tools::OverlayRequests copy = top_left.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (tools::OverlayRect{0, 0, 6, 8}));
}

// Six steps left put the right border at 4 - 6 = -2, so nothing of the selection is on the screen.
// Enter then gives no rectangle to copy, but it still closes.
TEST_F(OverlayTest, ASelectionMovedWhollyOffTheScreenCopiesNothing) {
  Drag(0, 0, 4, 4);
  for (int i = 0; i < 6; ++i) state.KeyPressed(kLeft, false, 0, 0);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{-6, 0, -2, 4}));
  const tools::OverlayRequests enter = state.KeyPressed(kEnter, false, 0, 0);
  EXPECT_FALSE(enter.copy);
  EXPECT_TRUE(enter.close);
}

// Without a selection the arrows concern the pointer. Nothing does not cover move_pointer, so what
// is checked here is that the record stays at zero and no other request appears.
TEST_F(OverlayTest, ArrowKeysWithoutASelectionDoNothing) {
  for (int key : {kLeft, kUp, kRight, kDown}) EXPECT_TRUE(Nothing(state.KeyPressed(key, false, 0, 0)));
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{0, 0, 0, 0}));
}

TEST_F(OverlayTest, AfterAnArrowKeyThePointerFollowsWhatIsNowUnderIt) {
  Drag(100, 100, 200, 160);
  // The top-left handle reaches from 98 to 102, so 97 is one pixel outside it.
  state.MouseMoved(97, 100);
  EXPECT_EQ(state.cursor(), tools::OverlayCursor::kOverlay);
  // The top-left handle now reaches from 97 to 101.
  const tools::OverlayRequests left = state.KeyPressed(kLeft, false, 97, 100);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{99, 100, 199, 160}));
  EXPECT_EQ(state.handles()[0], (tools::OverlayRect{97, 98, 101, 102}));
  EXPECT_EQ(left.cursor, tools::OverlayCursor::kSizeNwse);
  // The pointer is set only when it changes.
  EXPECT_FALSE(state.KeyPressed(kDown, false, 97, 100).cursor);
}

TEST_F(OverlayTest, APressOutsideTheSelectionDoesNothing) {
  Drag(100, 100, 200, 160);
  // The drag ended on the bottom-right handle; this move takes the pointer off it. It also uses up
  // the pointer change, so the checks for Nothing that follow see no cursor request.
  state.MouseMoved(300, 300);
  EXPECT_TRUE(Nothing(state.LeftPressed(300, 300)));
  EXPECT_FALSE(state.pressed());
  EXPECT_TRUE(Nothing(state.MouseMoved(350, 320)));
  state.LeftReleased(350, 320);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{100, 100, 200, 160}));
  EXPECT_TRUE(state.has_selection());
}

// The button is still down after the cancel, so moves go on arriving. drag_cancelled makes the
// state ignore them, and the left release that ends the press resets it.
TEST_F(OverlayTest, TheRightButtonDuringADragLeavesNoSelectionAfterTheRelease) {
  state.LeftPressed(10, 10);
  state.MouseMoved(50, 40);
  const tools::OverlayRequests cancel = state.RightReleased();
  EXPECT_FALSE(cancel.close);  // a drag was going on: the overlay stays
  EXPECT_TRUE(state.drag_cancelled());
  EXPECT_FALSE(state.pressed());
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{-1, -1, -1, -1}));

  EXPECT_TRUE(Nothing(state.MouseMoved(60, 50)));
  state.LeftReleased(60, 50);
  EXPECT_FALSE(state.has_selection());
  EXPECT_FALSE(state.drag_cancelled());
  // A new rectangle can be drawn at once.
  EXPECT_TRUE(state.LeftPressed(5, 5).capture_mouse);
}

TEST_F(OverlayTest, EscDuringAnAdjustingDragRemovesTheSelection) {
  Drag(100, 100, 200, 160);
  // Puts the pointer inside the selection, so the press starts moving it instead of being ignored.
  state.MouseMoved(150, 130);
  state.LeftPressed(150, 130);
  EXPECT_FALSE(state.KeyPressed(kEsc, false, 150, 130).close);
  EXPECT_TRUE(state.drag_cancelled());
  // The rest of the cancelled drag: neither the move nor the release may bring the selection back.
  state.MouseMoved(170, 140);
  state.LeftReleased(170, 140);
  EXPECT_FALSE(state.has_selection());
  EXPECT_FALSE(state.drag_cancelled());
}

// The corners did differ on the way, but the release on the pressed pixel makes it a click. No
// window list is set here, so a click selects nothing; the mouse is still given back, and the next
// press starts afresh.
TEST_F(OverlayTest, AReleaseAtTheStartingPointMakesNoSelection) {
  state.LeftPressed(30, 30);
  state.MouseMoved(40, 35);
  state.MouseMoved(30, 30);
  const tools::OverlayRequests release = state.LeftReleased(30, 30);
  EXPECT_TRUE(release.release_mouse);
  EXPECT_FALSE(release.redraw);
  EXPECT_FALSE(state.has_selection());
  EXPECT_TRUE(state.LeftPressed(31, 31).capture_mouse);
}

TEST(HitZone, EveryZoneAndItsPointer) {
  // The handles are five-pixel squares centred on the corners and the middles of the sides. For
  // the top-left one that is 98 to 102 both ways: (102,102) still belongs to it, (103,103) is
  // inside the selection and (103,100) is on the top edge.
  const tools::OverlayRect sel{100, 100, 200, 160};
  const tools::OverlayHandles handles = tools::HandleRects(sel);
  struct Case {
    int x, y, zone;
  } cases[] = {
      {200, 160, tools::kZoneBottomRight}, {202, 162, tools::kZoneBottomRight}, {198, 158, tools::kZoneBottomRight},
      {100, 100, tools::kZoneTopLeft},     {98, 98, tools::kZoneTopLeft},       {102, 102, tools::kZoneTopLeft},
      {150, 100, tools::kZoneTop},         {150, 98, tools::kZoneTop},
      // The top edge counts from x1 - 1 to x2 - 3.
      {103, 100, tools::kZoneTop},         {197, 100, tools::kZoneTop},         {198, 100, tools::kZoneTopRight},
      {97, 100, tools::kZoneNone},         {140, 101, tools::kZoneInside},      {200, 100, tools::kZoneTopRight},
      {100, 130, tools::kZoneLeft},        {100, 103, tools::kZoneLeft},        {100, 157, tools::kZoneLeft},
      {100, 158, tools::kZoneBottomLeft},  {200, 130, tools::kZoneRight},       {200, 103, tools::kZoneRight},
      {200, 157, tools::kZoneRight},       {203, 130, tools::kZoneNone},        {100, 160, tools::kZoneBottomLeft},
      {150, 160, tools::kZoneBottom},      {120, 160, tools::kZoneBottom},      {197, 160, tools::kZoneBottom},
      {97, 160, tools::kZoneNone},         {150, 130, tools::kZoneInside},      {101, 101, tools::kZoneTopLeft},
      {103, 103, tools::kZoneInside},      {201, 161, tools::kZoneBottomRight}, {150, 161, tools::kZoneBottom},
      {150, 163, tools::kZoneNone},        {0, 0, tools::kZoneNone},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::HitZoneAt(sel, handles, c.x, c.y), c.zone) << c.x << "," << c.y;
  // Crossed corners are tested ordered.
  EXPECT_EQ(tools::HitZoneAt({200, 160, 100, 100}, handles, 150, 130), tools::kZoneInside);

  // Opposite sides share a pointer, and so do diagonally opposite corners.
  const std::pair<int, tools::OverlayCursor> cursors[] = {
      {tools::kZoneNone, tools::OverlayCursor::kOverlay},       {tools::kZoneTopLeft, tools::OverlayCursor::kSizeNwse},
      {tools::kZoneTop, tools::OverlayCursor::kSizeNs},         {tools::kZoneTopRight, tools::OverlayCursor::kSizeNesw},
      {tools::kZoneLeft, tools::OverlayCursor::kSizeWe},        {tools::kZoneRight, tools::OverlayCursor::kSizeWe},
      {tools::kZoneBottomLeft, tools::OverlayCursor::kSizeNesw}, {tools::kZoneBottom, tools::OverlayCursor::kSizeNs},
      {tools::kZoneBottomRight, tools::OverlayCursor::kSizeNwse}, {tools::kZoneInside, tools::OverlayCursor::kSizeAll},
  };
  for (const auto& [zone, cursor] : cursors) EXPECT_EQ(tools::CursorForZone(zone), cursor) << zone;
}

// On a 2 x 2 selection the handles overlap. (10,10) is in the top-left one (8 to 12) and also in
// the bottom-right one (9 to 13); the order of the tests in HitZoneAt decides for the latter.
TEST(HitZone, OnATinySelectionTheBottomRightHandleWins) {
  const tools::OverlayRect sel{10, 10, 11, 11};
  EXPECT_EQ(tools::HitZoneAt(sel, tools::HandleRects(sel), 10, 10), tools::kZoneBottomRight);
}

// The cursor request is empty when the shape stays the same. (199,159) is still on the handle that
// runs from (198,158) to (202,162), so the first move asks for nothing.
TEST_F(OverlayTest, MovingOverTheSelectionSetsThePointerOnlyWhenItChanges) {
  Drag(100, 100, 200, 160);  // ends on the bottom-right handle
  EXPECT_EQ(state.cursor(), tools::OverlayCursor::kSizeNwse);
  EXPECT_FALSE(state.MouseMoved(199, 159).cursor);
  EXPECT_EQ(state.MouseMoved(150, 130).cursor, tools::OverlayCursor::kSizeAll);
  EXPECT_EQ(state.MouseMoved(150, 100).cursor, tools::OverlayCursor::kSizeNs);
  EXPECT_EQ(state.MouseMoved(300, 300).cursor, tools::OverlayCursor::kOverlay);
  EXPECT_FALSE(state.MouseMoved(310, 300).cursor);
}

// Each case grabs one zone and moves it by (+7,+5). A side takes only the offset across it, a
// corner moves its two sides, and the inside shifts all four: 100,100,200,160 becomes
// 107,105,207,165.
TEST_F(OverlayTest, AdjustingByEachZoneMovesItsEdges) {
  struct Case {
    int zone;
    int grab_x, grab_y;
    tools::OverlayRect after;  // grabbed and moved by (+7, +5)
  } cases[] = {
      {tools::kZoneTopLeft, 100, 100, {107, 105, 200, 160}},    {tools::kZoneTop, 150, 100, {100, 105, 200, 160}},
      {tools::kZoneTopRight, 200, 100, {100, 105, 207, 160}},   {tools::kZoneLeft, 100, 130, {107, 100, 200, 160}},
      {tools::kZoneRight, 200, 130, {100, 100, 207, 160}},      {tools::kZoneBottomLeft, 100, 160, {107, 100, 200, 165}},
      {tools::kZoneBottom, 150, 160, {100, 100, 200, 165}},     {tools::kZoneBottomRight, 200, 160, {100, 100, 207, 165}},
      {tools::kZoneInside, 150, 130, {107, 105, 207, 165}},
  };
  for (const Case& c : cases) {
    // A new state for each case, so every zone starts from the same rectangle.
    tools::OverlayState s(1024, 768);
    s.LeftPressed(100, 100);
    s.MouseMoved(200, 160);
    s.LeftReleased(200, 160);
    // The press uses the zone under the pointer, which this move settles.
    s.MouseMoved(c.grab_x, c.grab_y);
    const tools::OverlayRequests press = s.LeftPressed(c.grab_x, c.grab_y);
    // Unlike the press that draws a new rectangle, a press that adjusts one does not ask for the
    // mouse capture.
    EXPECT_FALSE(press.capture_mouse) << c.zone;
    EXPECT_TRUE(s.adjusting()) << c.zone;
    EXPECT_EQ(s.hit_zone(), c.zone);
    // While adjusting, the anchor is the selection's top-left corner, not the pressed point.
    EXPECT_EQ(s.move_anchor(), (tools::OverlayPoint{100, 100})) << c.zone;
    EXPECT_TRUE(s.MouseMoved(c.grab_x + 7, c.grab_y + 5).redraw) << c.zone;
    // The zone stays fixed for the whole drag.
    s.MouseMoved(c.grab_x + 3, c.grab_y + 2);
    EXPECT_EQ(s.hit_zone(), c.zone);
    // Going to (+7,+5), back to (+3,+2) and out again has to end at (+7,+5): offsets count from
    // the press and do not add up.
    s.MouseMoved(c.grab_x + 7, c.grab_y + 5);
    s.LeftReleased(c.grab_x + 7, c.grab_y + 5);
    EXPECT_EQ(s.sel_rect(), c.after) << c.zone << ": " << Text(s.sel_rect());
    EXPECT_TRUE(s.has_selection()) << c.zone;
    EXPECT_FALSE(s.adjusting()) << c.zone;
    EXPECT_EQ(s.handles(), tools::HandleRects(c.after)) << c.zone;
  }
}

// The left side goes from 100 to 250, past the right side at 200. The corners stay crossed while
// the button is down, so the drag keeps hold of the same side, and the release swaps them.
TEST_F(OverlayTest, AnEdgeDraggedPastTheOtherIsOrderedAtTheRelease) {
  Drag(100, 100, 200, 160);
  state.MouseMoved(100, 130);
  state.LeftPressed(100, 130);
  state.MouseMoved(250, 130);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{250, 100, 200, 160}));
  state.LeftReleased(250, 130);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{200, 100, 250, 160}));
}

// A close request from outside also takes two steps: with a selection it is refused and clears it,
// without one it is let through.
TEST_F(OverlayTest, ACloseRequestClearsASelectionFirst) {
  Drag(10, 10, 19, 14);
  const tools::OverlayRequests first = state.CloseRequested();
  EXPECT_TRUE(first.refuse_close);
  EXPECT_FALSE(first.close);
  EXPECT_TRUE(first.show_screen_copy);
  EXPECT_FALSE(state.has_selection());

  const tools::OverlayRequests second = state.CloseRequested();
  EXPECT_TRUE(second.close);
  EXPECT_FALSE(second.refuse_close);
  EXPECT_FALSE(second.show_screen_copy);

  // A rectangle still being drawn is not yet a selection, so it does not hold up the close. The
  // right button in the same situation only cancels the drag.
  tools::OverlayState drawing(1024, 768);
  drawing.LeftPressed(10, 10);
  EXPECT_TRUE(drawing.CloseRequested().close);
}

// Reopen takes the new screen size but does not bring back the zeros of a new state: the record is
// still the cleared -1. The copy shows that the new size is in use, as a drag to (810,610) is cut
// to (799,599).
TEST_F(OverlayTest, ALaterOverlayStartsFromWhatTheLastOneLeft) {
  Drag(10, 10, 59, 44);
  state.MouseMoved(30, 30);
  EXPECT_EQ(state.cursor(), tools::OverlayCursor::kSizeAll);
  state.KeyPressed(kEsc, false, 30, 30);
  EXPECT_TRUE(state.KeyPressed(kEsc, false, 30, 30).close);
  state.Reopen(800, 600);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{-1, -1, -1, -1}));
  EXPECT_EQ(state.cursor(), tools::OverlayCursor::kOverlay);
  Drag(790, 590, 810, 610);
  const tools::OverlayRequests copy = state.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (tools::OverlayRect{790, 590, 799, 599}));
}

TEST(Handles, SquaresOfFivePixelsAroundCornersAndMiddles) {
  // The order is top row, then left and right middle, then bottom row, each from left to right.
  // Middles are halved sums: (20 + 41) / 2 is cut to 30, which gives rows 28 to 32.
  const tools::OverlayHandles h = tools::HandleRects({10, 20, 30, 41});
  const tools::OverlayHandles expected = {{{8, 18, 12, 22},
                                    {18, 18, 22, 22},
                                    {28, 18, 32, 22},
                                    {8, 28, 12, 32},
                                    {28, 28, 32, 32},
                                    {8, 39, 12, 43},
                                    {18, 39, 22, 43},
                                    {28, 39, 32, 43}}};
  EXPECT_EQ(h, expected);
  // Halves are cut toward zero, also left of the screen.
  EXPECT_EQ(tools::HandleRects({-5, -5, 0, 0})[1], (tools::OverlayRect{-4, -7, 0, -3}));
}

TEST(InfoPanel, PlacedBesideTheCursorAwayFromTheRightAndTopEdges) {
  struct Case {
    int cx, cy;
    tools::OverlayPoint place;
  } cases[] = {
      {500, 500, {508, 420}},  // away from the edges: right of the cursor and above it
      {954, 84, {962, 4}},     // x = width - 70 and y = 84 are not yet near the edges
      {955, 83, {891, 91}},    // right of width - 70: left of the cursor; top 84 rows: below it
      {0, 0, {8, 8}},
      {1023, 767, {959, 687}},
  };
  for (const Case& c : cases) {
    const tools::OverlayPoint p = tools::InfoPanelPlace(c.cx, c.cy, {0, 0, 1023, 767});
    EXPECT_EQ(p, c.place) << c.cx << "," << c.cy << " -> " << p.x << "," << p.y;
  }
  EXPECT_EQ(tools::InfoPanelFrame({508, 420}), (tools::OverlayRect{505, 417, 563, 495}));
}

// When the first number of a pair has four digits, the closing bracket is left out: a width of 999
// gives (999,10) and 1000 gives (1000,10 without it. A height of 1000 leaves the bracket in place.
TEST(InfoPanel, SixLinesWithTheCloseDroppedFromAThousandOn) {
  const auto lines = tools::InfoPanelLines({10, 10, 19, 14}, 19, 14);
  const std::array<std::string, 6> expected = {"顶点位置", "(10,10)", "矩形大小", "(10,5)", "光标坐标", "(19,14)"};
  EXPECT_EQ(lines, expected);

  struct Case {
    tools::OverlayRect sel;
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
    const auto l = tools::InfoPanelLines(c.sel, c.cx, 5);
    EXPECT_EQ(l[3], c.size) << Text(c.sel);
    EXPECT_EQ(l[5], c.cursor) << c.cx;
  }
  EXPECT_EQ(tools::InfoPanelLines({-3, -1, 6, 8}, 0, 0)[1], "(-3,-1)");
}

TEST(InfoPanel, AThousandWideDragOnAThousandWideScreen) {
  // A width of a thousand reached by a drag on a screen of exactly 1000.
  tools::OverlayState s(1000, 700);
  s.LeftPressed(999, 10);
  s.MouseMoved(0, 20);
  EXPECT_EQ(tools::InfoPanelLines(tools::OrderedRect(s.sel_rect()), 0, 20)[3], "(1000,11");
  EXPECT_EQ(tools::InfoPanelPlace(0, 20, {0, 0, 999, 699}), (tools::OverlayPoint{8, 28}));
  EXPECT_EQ(tools::InfoPanelPlace(999, 20, {0, 0, 999, 699}), (tools::OverlayPoint{935, 28}));
}

TEST(OverlayInput, AbsurdCoordinatesStayDefined) {
  tools::OverlayState s(2147483647, -2147483647 - 1);
  s.LeftPressed(-2147483647 - 1, 2147483647);
  s.MouseMoved(2147483647, -2147483647 - 1);
  s.LeftReleased(2147483647, 2147483647);
  s.MouseMoved(0, 0);
  s.LeftPressed(0, 0);
  s.MouseMoved(2147483647, 2147483647);
  for (int i = 0; i < 3; ++i) s.KeyPressed(kRight, false, 2147483647, 0);
  s.KeyPressed(kEnter, false, 0, 0);
  const tools::OverlayRect ordered = tools::OrderedRect(s.sel_rect());
  EXPECT_LE(ordered.x1, ordered.x2);
  EXPECT_LE(ordered.y1, ordered.y2);
  const tools::OverlayRect huge{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
  const int zone = tools::HitZoneAt(huge, tools::HandleRects(huge), 2147483647, 0);
  EXPECT_GE(zone, tools::kZoneNone);
  EXPECT_LE(zone, tools::kZoneInside);
  EXPECT_EQ(tools::InfoPanelLines(huge, 2147483647, 0)[0], "顶点位置");
  const tools::OverlayRect absurd{2147483647, -2147483647 - 1, -2147483647 - 1, 2147483647};
  const tools::OverlayRect frame = tools::InfoPanelFrame(tools::InfoPanelPlace(2147483647, 2147483647, absurd));
  EXPECT_LT(frame.x1, frame.x2);
  EXPECT_LT(frame.y1, frame.y2);
  const tools::OverlayRect magnifier = tools::MagnifierRect(2147483647, -2147483647 - 1, absurd, huge);
  EXPECT_EQ(magnifier.Width(), tools::kMagnifierWidth);
  const tools::OverlayDesktop absurd_desktop{{absurd, huge}};
  EXPECT_EQ(absurd_desktop.MonitorAt(-2147483647 - 1, 0).x1, huge.x1);
}

// Thousands of events in a random (but repeatable) order, on screens of
// several sizes: after each, the ordered selection is ordered, its handles
// are five-pixel squares around its corners and sides, the zone under the
// pointer is one of the zones, and the info panel for a pointer on the
// screen lies wholly on the screen.
TEST(OverlayInput, InvariantsHoldOverARandomWalk) {
  std::mt19937 random(20261214);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int keys[] = {kEsc, kEnter, kDelete, kLeft, kUp, kRight, kDown, 'A'};
  for (const auto& [w, h] : {std::pair<int, int>{1024, 768}, {1920, 1080}, {200, 200}}) {
    tools::OverlayState s(w, h);
    for (int step = 0; step < 5000; ++step) {
      const int x = pick(-20, w + 20), y = pick(-20, h + 20);
      switch (pick(0, 7)) {
        case 0: s.LeftPressed(x, y); break;
        case 1:
        case 2: s.MouseMoved(x, y); break;
        case 3: s.LeftReleased(x, y); break;
        case 4: s.RightReleased(); break;
        case 5: s.DoubleClicked(x, y); break;
        case 6: s.KeyPressed(keys[pick(0, 7)], pick(0, 1) == 1, x, y); break;
        default:
          if (pick(0, 9) == 0) s.Reopen(w, h); else s.CloseRequested();
          break;
      }
      const tools::OverlayRect sel = tools::OrderedRect(s.sel_rect());
      ASSERT_LE(sel.x1, sel.x2) << "step " << step;
      ASSERT_LE(sel.y1, sel.y2) << "step " << step;
      const tools::OverlayHandles handles = tools::HandleRects(sel);
      for (const tools::OverlayRect& handle : handles) {
        ASSERT_EQ(handle.Width(), 5) << "step " << step;
        ASSERT_EQ(handle.Height(), 5) << "step " << step;
      }
      EXPECT_EQ(handles[0], (tools::OverlayRect{sel.x1 - 2, sel.y1 - 2, sel.x1 + 2, sel.y1 + 2}));
      EXPECT_EQ(handles[7], (tools::OverlayRect{sel.x2 - 2, sel.y2 - 2, sel.x2 + 2, sel.y2 + 2}));
      const int zone = tools::HitZoneAt(sel, handles, x, y);
      ASSERT_GE(zone, tools::kZoneNone);
      ASSERT_LE(zone, tools::kZoneInside);
      const int cx = pick(0, w - 1), cy = pick(0, h - 1);
      const tools::OverlayRect panel = tools::InfoPanelFrame(tools::InfoPanelPlace(cx, cy, {0, 0, w - 1, h - 1}));
      ASSERT_GE(panel.x1, 0) << cx << "," << cy;
      ASSERT_LT(panel.x2, w) << cx << "," << cy;
      ASSERT_GE(panel.y1, 0) << cx << "," << cy;
      ASSERT_LT(panel.y2, h) << cx << "," << cy;
    }
  }
}

// Windows of a frozen screen, parents first and the front one first:
// A holds B (in front) and C, B holds D; E lies behind A.
const std::vector<tools::OverlayWindow> kWindows = {
    {{0, 0, 99, 99}, -1},    // 0 A
    {{10, 10, 49, 49}, 0},   // 1 B
    {{30, 30, 79, 79}, 0},   // 2 C
    {{20, 20, 29, 29}, 1},   // 3 D
    {{50, 50, 149, 149}, -1},  // 4 E
};

// At each level the first window in the list that holds the point wins, and the search then goes
// on among its children. (45,45) is in both B and C and gives B, the front one; (60,60) is in C
// and E and gives C, because A, which holds C, is in front of E. At (99,99) A's last pixel still
// counts.
TEST(OverlayWindows, ThePointerIsOverTheDeepestFrontWindowHoldingIt) {
  const struct {
    int x, y, window;
  } cases[] = {{5, 5, 0},   {15, 15, 1},  {22, 22, 3},   {45, 45, 1},   {60, 60, 2},
               {99, 99, 0}, {100, 100, 4}, {120, 120, 4}, {200, 200, -1}, {-1, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(tools::WindowAt(kWindows, c.x, c.y), c.window) << c.x << "," << c.y;
  // No windows gives -1, the same answer as a point outside them all.
  EXPECT_EQ(tools::WindowAt({}, 5, 5), -1);
}

// Each test starts with the windows known but no pointer position, so a move has to come before
// anything is outlined.
class OutlineTest : public ::testing::Test {
 protected:
  void SetUp() override { state.SetWindows(kWindows); }
  // The index is the place in kWindows, the same number that WindowAt returns.
  tools::OverlayRect Rect(int window) const { return kWindows[static_cast<size_t>(window)].rect; }
  tools::OverlayState state{1024, 768};
};

TEST_F(OutlineTest, TheWindowUnderThePointerIsOutlinedAndCtrlOrTheWheelStepOutAndIn) {
  EXPECT_FALSE(state.outline()) << "no pointer yet";
  EXPECT_TRUE(state.MouseMoved(22, 22).repaint);
  ASSERT_TRUE(state.outline());
  EXPECT_EQ(*state.outline(), Rect(3));
  // The second of the three flags is Ctrl.
  const tools::OverlayState::Modifiers ctrl{false, true, false};
  const int kControl = 17;
  // (22,22) is in D, whose parents are B and then A. Each press of Ctrl goes one window out, and
  // from A it wraps round to D.
  EXPECT_TRUE(state.KeyPressed(kControl, ctrl, 22, 22).repaint);
  EXPECT_EQ(*state.outline(), Rect(1));
  state.KeyPressed(kControl, ctrl, 22, 22);
  EXPECT_EQ(*state.outline(), Rect(0));
  state.KeyPressed(kControl, ctrl, 22, 22);
  EXPECT_EQ(*state.outline(), Rect(3)) << "from the top-level window back in";
  // One notch of the wheel is 120; turned up it goes out, turned down it goes in. Unlike Ctrl it
  // stops at both ends, and a step that changes nothing asks for no repaint.
  EXPECT_TRUE(state.WheelTurned(120).repaint);
  EXPECT_EQ(*state.outline(), Rect(1));
  EXPECT_TRUE(state.WheelTurned(-120).repaint);
  EXPECT_EQ(*state.outline(), Rect(3));
  EXPECT_FALSE(state.WheelTurned(-120).repaint) << "nothing deeper";
  state.WheelTurned(120);
  state.WheelTurned(120);
  EXPECT_FALSE(state.WheelTurned(120).repaint) << "nothing above a top-level window";
  EXPECT_EQ(*state.outline(), Rect(0));
  // Another window under the pointer starts from its own depth again.
  state.MouseMoved(60, 60);
  // The steps out made before are forgotten here: C is the deepest window at (60,60), not its
  // parent A.
  EXPECT_EQ(*state.outline(), Rect(2));
  state.MouseMoved(300, 300);
  EXPECT_FALSE(state.outline());
}

TEST_F(OutlineTest, AClickWithoutAMoveTakesTheOutlinedWindowAndADragStillDrawsByHand) {
  state.MouseMoved(22, 22);
  // Steps out from D to B first, so the click has to take the window outlined and not simply the
  // deepest one.
  state.KeyPressed(17, tools::OverlayState::Modifiers{false, true, false}, 22, 22);
  const tools::OverlayRequests press = state.LeftPressed(22, 22);
  EXPECT_FALSE(state.outline()) << "no outline while the button is down";
  const tools::OverlayRequests release = state.LeftReleased(22, 22);
  EXPECT_TRUE(release.redraw);
  EXPECT_TRUE(state.has_selection());
  EXPECT_EQ(state.sel_rect(), Rect(1));
  EXPECT_EQ(release.cursor, tools::OverlayCursor::kSizeAll) << "the pointer is inside it";
  EXPECT_FALSE(state.outline()) << "a selection is shown instead";
  // The handles and keys of a selection work on it.
  state.KeyPressed(39, false, 22, 22);
  // One step right moves the window's rectangle from 10-49 to 11-50, like a selection drawn by
  // hand.
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{11, 10, 50, 49}));
  const tools::OverlayRequests copy = state.DoubleClicked(30, 30);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, (tools::OverlayRect{11, 10, 50, 49}));

  // The same windows, but the button is moved 35 pixels while down: the drawn rectangle wins over
  // the outlined window A.
  tools::OverlayState drawn(1024, 768);
  drawn.SetWindows(kWindows);
  drawn.MouseMoved(5, 5);
  drawn.LeftPressed(5, 5);
  drawn.MouseMoved(40, 40);
  drawn.LeftReleased(40, 40);
  EXPECT_EQ(drawn.sel_rect(), (tools::OverlayRect{5, 5, 40, 40}));

  // Over no window a click makes no selection, as without windows.
  tools::OverlayState bare(1024, 768);
  bare.SetWindows(kWindows);
  bare.MouseMoved(500, 500);
  bare.LeftPressed(500, 500);
  bare.LeftReleased(500, 500);
  EXPECT_FALSE(bare.has_selection());
  // A right click during the press still cancels.
  state.SetWindows(kWindows);
  tools::OverlayState cancelled(1024, 768);
  cancelled.SetWindows(kWindows);
  cancelled.MouseMoved(22, 22);
  cancelled.LeftPressed(22, 22);
  // The left release that follows would be a click on the outlined window; the cancel has to keep
  // it from selecting that window.
  cancelled.RightReleased();
  cancelled.LeftReleased(22, 22);
  EXPECT_FALSE(cancelled.has_selection());
  (void)press;
}

// Up to two pixels each way still count as a click: (24,20) is off by 2 and 2 and takes the
// window, (25,22) is off by 3 and draws. Once a drag has gone further, coming back does not turn
// it into a click again.
TEST_F(OutlineTest, AClickMayWobbleAPixelOrTwoButADragOutAndBackDraws) {
  const struct {
    std::vector<std::pair<int, int>> moves;  // after the press at 22,22; the last is the release
    bool takes_window;
  } cases[] = {
      {{{22, 22}}, true},
      {{{23, 22}, {23, 23}}, true},
      {{{24, 20}, {24, 20}}, true},
      {{{25, 22}}, false},                       // three pixels: drawn by hand
      {{{40, 40}, {22, 22}}, false},             // out and back to the press point
  };
  for (const auto& c : cases) {
    tools::OverlayState s(1024, 768);
    s.SetWindows(kWindows);
    s.MouseMoved(22, 22);
    s.LeftPressed(22, 22);
    // Sends all moves but the last, which is sent below both as a move and as the release point.
    for (size_t i = 0; i + 1 < c.moves.size(); ++i) s.MouseMoved(c.moves[i].first, c.moves[i].second);
    s.MouseMoved(c.moves.back().first, c.moves.back().second);
    s.LeftReleased(c.moves.back().first, c.moves.back().second);
    // False covers both other outcomes: a small rectangle drawn by hand, and no selection at all
    // after going out and back.
    EXPECT_EQ(s.has_selection() && s.sel_rect() == Rect(3), c.takes_window)
        << c.moves.size() << " moves to " << c.moves.back().first << "," << c.moves.back().second;
  }
}

// A capture closed in the middle of a drag leaves the next one whole: its
// first click takes the window outlined, its first drag draws.
TEST_F(OutlineTest, AnOverlayClosedDuringADragLeavesTheNextOneWhole) {
  // Esc during the drag, then Esc again: closed with the drag cancelled.
  state.MouseMoved(60, 60);
  state.LeftPressed(60, 60);
  state.MouseMoved(70, 70);
  // The first Esc cancels the drag, the second closes. The left release does not arrive before the
  // close, so the cancelled state is still set when Reopen is called.
  state.KeyPressed(27, false, 70, 70);
  ASSERT_TRUE(state.KeyPressed(27, false, 70, 70).close);
  // Reopen has to drop what is left of the old drag; otherwise the next press and release would be
  // taken for its end.
  state.Reopen(1024, 768);
  state.SetWindows(kWindows);
  state.MouseMoved(22, 22);
  ASSERT_TRUE(state.outline());
  state.LeftPressed(22, 22);
  state.LeftReleased(22, 22);
  EXPECT_TRUE(state.has_selection());
  EXPECT_EQ(state.sel_rect(), Rect(3));

  // Closed by the system during a drag (Alt+F4): the next press starts.
  tools::OverlayState closed(1024, 768);
  closed.SetWindows(kWindows);
  // Starts over no window and stays unreleased: the close comes while the button still counts as
  // down.
  closed.LeftPressed(300, 300);
  closed.MouseMoved(320, 320);
  ASSERT_TRUE(closed.CloseRequested().close);
  closed.Reopen(1024, 768);
  closed.SetWindows(kWindows);
  closed.MouseMoved(22, 22);
  EXPECT_TRUE(closed.outline());
  // The capture request shows that this press starts a new rectangle and is not swallowed by the
  // press left over from before.
  EXPECT_TRUE(closed.LeftPressed(400, 400).capture_mouse);
  closed.MouseMoved(420, 430);
  closed.LeftReleased(420, 430);
  EXPECT_EQ(closed.sel_rect(), (tools::OverlayRect{400, 400, 420, 430}));
}

TEST_F(OutlineTest, TheColourUnderThePointerIsCopiedAndTheArrowsMoveThePointerBeforeASelection) {
  // The colour is made from the coordinates, so each check also shows which pixel was read.
  state.SetPixelReader([](int x, int y) {
    return tools::OverlayColour{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7};
  });
  state.MouseMoved(12, 34);
  EXPECT_EQ(state.PointerColour(), (tools::OverlayColour{12, 34, 7}));
  tools::OverlayRequests r = state.KeyPressed('C', tools::OverlayState::Modifiers{}, 12, 34);
  ASSERT_TRUE(r.clipboard_text);
  // Two hex digits per channel, padded with zeros: 12, 34 and 7 become 0C, 22 and 07.
  EXPECT_EQ(*r.clipboard_text, "#0C2207");
  EXPECT_TRUE(state.colour_copied());
  EXPECT_EQ(state.note(), "已复制 #0C2207");
  // With Shift the same colour is copied in decimal.
  r = state.KeyPressed('C', tools::OverlayState::Modifiers{true, false, false}, 12, 34);
  EXPECT_EQ(r.clipboard_text.value_or(""), "12,34,7");
  EXPECT_FALSE(state.KeyPressed('C', tools::OverlayState::Modifiers{false, true, false}, 12, 34).clipboard_text)
      << "Ctrl+C is not the colour";
  state.MouseMoved(13, 34);
  EXPECT_EQ(state.note(), "") << "the note goes with the next move";

  // The last two cases are at the left and bottom edges: the request still comes, but with the
  // point unchanged, so the pointer cannot leave the screen.
  const struct {
    int key, x, y, to_x, to_y;
  } arrows[] = {{37, 10, 10, 9, 10}, {38, 10, 10, 10, 9}, {39, 10, 10, 11, 10}, {40, 10, 10, 10, 11},
                {37, 0, 5, 0, 5},    {40, 3, 767, 3, 767}};
  for (const auto& a : arrows) {
    state.MouseMoved(a.x, a.y);
    r = state.KeyPressed(a.key, false, 500, 500);  // from the last move, not the cursor given
    ASSERT_TRUE(r.move_pointer) << a.key;
    EXPECT_EQ(*r.move_pointer, (tools::OverlayPoint{a.to_x, a.to_y})) << a.key << " at " << a.x << "," << a.y;
  }
  // A state that has had no move falls back on the cursor given with the key: (5,5) and one step
  // right make (6,5).
  tools::OverlayState fresh(1024, 768);
  EXPECT_EQ(fresh.KeyPressed(39, false, 5, 5).move_pointer.value_or(tools::OverlayPoint{}),
            (tools::OverlayPoint{6, 5}))
      << "without a move yet, from the cursor";
  // With a selection they move the selection, not the pointer.
  state.LeftPressed(10, 10);
  state.MouseMoved(20, 20);
  state.LeftReleased(20, 20);
  r = state.KeyPressed(39, false, 20, 20);
  EXPECT_FALSE(r.move_pointer);
  EXPECT_EQ(state.sel_rect(), (tools::OverlayRect{11, 10, 21, 20}));
}

TEST(Magnifier, ItStaysOnTheScreenBesideThePointerAndClearOfTheInfoPanel) {
  const int w = tools::kMagnifierWidth, h = tools::kMagnifierHeight;
  const struct {
    int cx, cy;
    int x, y;
  } cases[] = {
      {100, 100, 128, 128},                      // below right
      {1000, 100, 1000 - 28 - w, 128},           // near the right edge: left
      {100, 700, 128, 700 - 28 - h},             // near the bottom: above
      {1000, 700, 1000 - 28 - w, 700 - 28 - h},  // both
  };
  for (const auto& c : cases) {
    const tools::OverlayRect r = tools::MagnifierRect(c.cx, c.cy, {0, 0, 1023, 767}, std::nullopt);
    EXPECT_EQ(r, (tools::OverlayRect{c.x, c.y, c.x + w - 1, c.y + h - 1})) << c.cx << "," << c.cy;
  }
  // In the top rows the panel is below right of the pointer: the magnifier
  // goes below left, or beside the panel where that is off the screen.
  for (const auto& [cx, cy] : {std::pair{500, 40}, std::pair{100, 50}, std::pair{1010, 20}}) {
    const tools::OverlayRect panel = tools::InfoPanelFrame(tools::InfoPanelPlace(cx, cy, {0, 0, 1023, 767}));
    const tools::OverlayRect r = tools::MagnifierRect(cx, cy, {0, 0, 1023, 767}, panel);
    EXPECT_TRUE(r.x2 < panel.x1 || r.x1 >= panel.x2 || r.y2 < panel.y1 || r.y1 >= panel.y2) << cx << "," << cy;
    EXPECT_GE(r.x1, 0);
    EXPECT_LT(r.x2, 1024);
    EXPECT_GE(r.y1, 0);
    EXPECT_LT(r.y2, 768);
  }
  // A screen smaller than the magnifier: pushed to its corner.
  EXPECT_EQ(tools::MagnifierRect(5, 5, {0, 0, 49, 49}, std::nullopt), (tools::OverlayRect{0, 0, w - 1, h - 1}));
}

// The fourth line has three uses: normally the hint about the copy keys, after a copy the note
// given, and while drawing the size. The size is taken from crossed corners as well: 19 to 10 and
// 14 to 10 give 10 × 5, both ends counted.
TEST(Magnifier, ItsLinesNameThePointTheColourAndTheSizeWhileDrawing) {
  const tools::OverlayColour c{255, 0, 16};
  using Lines = std::array<std::string, tools::kMagnifierLines>;
  EXPECT_EQ(tools::MagnifierLines(12, 34, std::nullopt, c, ""),
            (Lines{"(12,34)", "RGB(255,0,16)", "#FF0010", "C、Shift+C 复制颜色"}));
  EXPECT_EQ(tools::MagnifierLines(12, 34, std::nullopt, c, "已复制 #FF0010")[3], "已复制 #FF0010");
  EXPECT_EQ(tools::MagnifierLines(19, 14, tools::OverlayRect{19, 14, 10, 10}, c, "")[3], "10 × 5");
}

// A desktop of two monitors: the primary one, 1920 x 1080, and left of it a
// second of 1280 x 1024 set 200 pixels higher, whose points are all
// negative in x and partly in y. Below the second (x < 0, y 824 to 1079)
// and above the primary (x >= 0, y < 0) lies no monitor: the virtual
// screen holds those corners, but nothing shows there.
const tools::OverlayRect kPrimary{0, 0, 1919, 1079};
const tools::OverlayRect kSecond{-1280, -200, -1, 823};
const tools::OverlayDesktop kTwoMonitors{{kPrimary, kSecond}};

TEST(TwoMonitors, TheOverlayCoversBothAndAPointBelongsToItsMonitorOrTheNearest) {
  EXPECT_EQ(kTwoMonitors.Bounds(), (tools::OverlayRect{-1280, -200, 1919, 1079}));
  EXPECT_EQ(tools::OverlayDesktop::OneMonitor(1024, 768).Bounds(), (tools::OverlayRect{0, 0, 1023, 767}));
  EXPECT_EQ(tools::OverlayDesktop{}.Bounds().Width(), 0) << "no monitor, nothing covered";
  const struct {
    int x, y;
    tools::OverlayRect monitor;
  } cases[] = {
      {100, 100, kPrimary},   {0, 0, kPrimary},        {-1, 0, kSecond},     {-1280, -200, kSecond},
      {-1, 823, kSecond},     {1919, 1079, kPrimary},
      {-100, 900, kSecond},   // below the second monitor: 77 pixels from it, 100 from the primary
      {-10, 1000, kPrimary},  // 10 pixels left of the primary
      {500, -150, kPrimary},  // above the primary
      {-5000, 5000, kSecond}, {5000, -5000, kPrimary},
  };
  for (const auto& c : cases) EXPECT_EQ(kTwoMonitors.MonitorAt(c.x, c.y), c.monitor) << c.x << "," << c.y;
}

// Windows as the freeze lists them on that desktop: A on the second monitor
// with its child B, and C across both.
const std::vector<tools::OverlayWindow> kWindowsOnTwoMonitors = {
    {{-1000, -150, -601, 249}, -1},  // 0 A
    {{-900, -100, -801, -51}, 0},    // 1 B
    {{-200, 300, 299, 599}, -1},     // 2 C
};

TEST(TwoMonitors, AWindowOnTheSecondMonitorIsOutlinedTakenAndCopiedWhereItIs) {
  tools::OverlayState state(kTwoMonitors);
  state.SetWindows(kWindowsOnTwoMonitors);
  tools::OverlayPoint read{};
  state.SetPixelReader([&read](int x, int y) {
    read = {x, y};
    return tools::OverlayColour{1, 2, 3};
  });
  state.MouseMoved(-850, -75);
  ASSERT_TRUE(state.outline());
  EXPECT_EQ(*state.outline(), kWindowsOnTwoMonitors[1].rect);
  state.KeyPressed(17, tools::OverlayState::Modifiers{false, true, false}, -850, -75);
  EXPECT_EQ(*state.outline(), kWindowsOnTwoMonitors[0].rect) << "Ctrl steps out to the parent";
  EXPECT_EQ(state.PointerColour(), (tools::OverlayColour{1, 2, 3}));
  EXPECT_EQ(read, (tools::OverlayPoint{-850, -75})) << "the picture is read at the screen point";

  state.MouseMoved(-50, 400);
  EXPECT_EQ(*state.outline(), kWindowsOnTwoMonitors[2].rect);
  state.MouseMoved(50, 400);
  EXPECT_EQ(*state.outline(), kWindowsOnTwoMonitors[2].rect) << "the same window on the other monitor";

  state.MouseMoved(-850, -75);
  state.LeftPressed(-850, -75);
  state.LeftReleased(-850, -75);
  EXPECT_EQ(state.sel_rect(), kWindowsOnTwoMonitors[1].rect);
  const tools::OverlayRequests copy = state.DoubleClicked(-850, -75);
  ASSERT_TRUE(copy.copy);
  EXPECT_EQ(*copy.copy, kWindowsOnTwoMonitors[1].rect) << "copied whole, in screen coordinates";
  EXPECT_TRUE(copy.close);
}

TEST(TwoMonitors, ASelectionMaySpanBothAndIsCopiedClippedToTheVirtualScreenOnly) {
  const int kEnter = 13, kLeft = 37;
  tools::OverlayState across(kTwoMonitors);
  across.LeftPressed(299, 199);
  across.MouseMoved(-300, -100);
  across.LeftReleased(-300, -100);
  EXPECT_EQ(across.sel_rect(), (tools::OverlayRect{-300, -100, 299, 199}));
  tools::OverlayRequests r = across.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(r.copy);
  EXPECT_EQ(*r.copy, (tools::OverlayRect{-300, -100, 299, 199}));

  tools::OverlayState past(kTwoMonitors);
  past.LeftPressed(-1275, 10);
  past.MouseMoved(-1200, 50);
  past.LeftReleased(-1200, 50);
  for (int i = 0; i < 10; ++i) past.KeyPressed(kLeft, false, -1200, 50);
  EXPECT_EQ(past.sel_rect(), (tools::OverlayRect{-1285, 10, -1210, 50}));
  r = past.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(r.copy);
  EXPECT_EQ(*r.copy, (tools::OverlayRect{-1280, 10, -1210, 50})) << "cut at the second monitor's left edge";

  tools::OverlayState primary_only(1920, 1080);
  primary_only.LeftPressed(299, 199);
  primary_only.MouseMoved(-300, -100);
  primary_only.LeftReleased(-300, -100);
  r = primary_only.KeyPressed(kEnter, false, 0, 0);
  ASSERT_TRUE(r.copy);
  EXPECT_EQ(*r.copy, (tools::OverlayRect{0, 0, 299, 199})) << "one monitor: nothing left of it";
}

TEST(TwoMonitors, TheArrowsMoveThePointerAcrossTheMonitorsButNeverOffThem) {
  const int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
  const struct {
    int key, x, y, to_x, to_y;
  } cases[] = {
      {kLeft, 0, 10, -1, 10},         {kRight, -1, 10, 0, 10},          // over the edge where they meet
      {kLeft, -1280, 10, -1280, 10},  {kUp, -500, -200, -500, -200},    // the second monitor's outer edges
      {kDown, -100, 823, -100, 823},  // below the second monitor lies none
      {kLeft, 0, 900, 0, 900},        // nor left of the primary below the second
      {kUp, 100, 0, 100, 0},          // nor above the primary
      {kDown, 100, 1079, 100, 1079},  {kRight, 1919, 5, 1919, 5},
  };
  for (const auto& c : cases) {
    tools::OverlayState state(kTwoMonitors);
    state.MouseMoved(c.x, c.y);
    const tools::OverlayRequests r = state.KeyPressed(c.key, false, c.x, c.y);
    ASSERT_TRUE(r.move_pointer) << c.key << " at " << c.x << "," << c.y;
    EXPECT_EQ(*r.move_pointer, (tools::OverlayPoint{c.to_x, c.to_y})) << c.key << " at " << c.x << "," << c.y;
  }
}

TEST(TwoMonitors, TheMagnifierAndTheInfoPanelStayOnThePointersMonitor) {
  const int w = tools::kMagnifierWidth, h = tools::kMagnifierHeight;
  const struct {
    int cx, cy;
    int x, y;
  } magnifiers[] = {
      // Near the second monitor's right edge: left of the pointer, not over
      // onto the primary.
      {-60, 100, -60 - 28 - w, 128},
      // Near its bottom: above, though the virtual screen goes lower.
      {-600, 700, -572, 700 - 28 - h},
      // Near the primary's left edge: right of the pointer, as ever.
      {10, 500, 38, 528},
  };
  for (const auto& c : magnifiers) {
    const tools::OverlayRect r = tools::MagnifierRect(c.cx, c.cy, kTwoMonitors.MonitorAt(c.cx, c.cy), std::nullopt);
    EXPECT_EQ(r, (tools::OverlayRect{c.x, c.y, c.x + w - 1, c.y + h - 1})) << c.cx << "," << c.cy;
  }
  const struct {
    int cx, cy;
    tools::OverlayPoint place;
  } panels[] = {
      {-10, 300, {-74, 220}},     // near the second monitor's right edge: left of the cursor
      {-600, -150, {-592, -142}}, // in its top 84 rows: below the cursor
      {-600, -116, {-592, -196}}, // below them: above
      {500, 50, {508, 58}},       // the primary's top rows
  };
  for (const auto& c : panels)
    EXPECT_EQ(tools::InfoPanelPlace(c.cx, c.cy, kTwoMonitors.MonitorAt(c.cx, c.cy)), c.place) << c.cx << "," << c.cy;

  // Everywhere on either monitor both lie wholly on the pointer's monitor.
  for (int cx = kSecond.x1; cx <= kPrimary.x2; cx += 37) {
    for (int cy = kSecond.y1; cy <= kPrimary.y2; cy += 29) {
      const tools::OverlayRect m = kTwoMonitors.MonitorAt(cx, cy);
      if (cx < m.x1 || cx > m.x2 || cy < m.y1 || cy > m.y2) continue;  // on neither
      const tools::OverlayRect panel = tools::InfoPanelFrame(tools::InfoPanelPlace(cx, cy, m));
      const tools::OverlayRect r = tools::MagnifierRect(cx, cy, m, panel);
      for (const tools::OverlayRect& shown : {panel, r}) {
        ASSERT_TRUE(shown.x1 >= m.x1 && shown.y1 >= m.y1 && shown.x2 <= m.x2 && shown.y2 <= m.y2)
            << Text(shown) << " for the pointer at " << cx << "," << cy << " on " << Text(m);
      }
      ASSERT_TRUE(r.x2 < panel.x1 || r.x1 >= panel.x2 || r.y2 < panel.y1 || r.y1 >= panel.y2)
          << "the magnifier over the panel at " << cx << "," << cy;
    }
  }
}

}  // namespace
