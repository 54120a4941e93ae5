#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/button_bar.h"
#include "test_forms.h"

using testing_forms::ResourcePicture;
using testing_forms::ShownForm;

namespace {

const ui::FormDef kBarForm{"窗口_按钮条", "按钮条", 640, 240, false, RGB(255, 255, 255)};

const ui::ControlDef kBarControls[] = {
    {ui::Kind::SkinButton, "超级按钮_模板", "", 10, 20, 80, 24, "模板", ui::kHidden},
    {ui::Kind::TabControl, "选择夹1", "", 10, 100, 400, 120, "一\n二"},
    {ui::Kind::SkinButton, "超级按钮_页上", "选择夹1", 0, 0, 60, 24, "", ui::kHidden, 1},
};

const COLORREF kNormal = RGB(54, 110, 156), kHot = RGB(255, 0, 0), kFocus = RGB(255, 0, 0);

class ButtonBarTest : public ::testing::Test {
 protected:
  ShownForm form{kBarForm, kBarControls};
  ui::ButtonBarBuilder builder;
  ui::Bytes normal = ui::ResourceBytes(L"SKIN_NORMAL");
  ui::Bytes hot = ui::ResourceBytes(L"SKIN_HOT");

  ui::SkinButton& Template(const char* name = "超级按钮_模板") { return form->get<ui::SkinButton>(name); }
  static ui::BarStyle Style(const ui::Bytes& normal_picture, const ui::Bytes& hot_picture) {
    ui::BarStyle style;
    style.normal_picture = normal_picture;
    style.hot_picture = hot_picture;
    style.normal_text = kNormal;
    style.hot_text = kHot;
    style.focus_text = kFocus;
    return style;
  }

  void BuildRow(const char* captions, const char* template_name = "超级按钮_模板") {
    builder.BuildButtonRow(Template(template_name), captions, Style(normal, hot));
  }

  // The copies of a template, left to right (then top to bottom).
  std::vector<ui::SkinButton*> Copies(const char* template_name = "超级按钮_模板") {
    std::vector<ui::SkinButton*> copies;
    for (HWND hwnd : drive::FindAll(form->hwnd(), ui::Wide(template_name)))
      if (hwnd != Template(template_name).hwnd())
        copies.push_back(static_cast<ui::SkinButton*>(ui::Control::FromHandle(hwnd)));
    std::sort(copies.begin(), copies.end(), [](ui::SkinButton* a, ui::SkinButton* b) {
      return a->top() != b->top() ? a->top() < b->top() : a->left() < b->left();
    });
    return copies;
  }
};

TEST_F(ButtonBarTest, ThreeCaptionsGiveThreeVisibleTaggedCopiesSideBySide) {
  BuildRow("窗口探测,消息操作,窗口树");
  auto copies = Copies();
  ASSERT_EQ(copies.size(), 3u);
  const int lefts[] = {10, 90, 170};
  const char* captions[] = {"窗口探测", "消息操作", "窗口树"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copies[i]->left(), lefts[i]);
    EXPECT_EQ(copies[i]->top(), 20);
    EXPECT_EQ(copies[i]->width(), 80);
    EXPECT_EQ(copies[i]->height(), 24);
    EXPECT_TRUE(copies[i]->visible());
    EXPECT_EQ(copies[i]->tag, std::to_string(i + 1));
    EXPECT_EQ(copies[i]->text(), captions[i]);
    EXPECT_EQ(drive::Text(copies[i]->hwnd()), ui::Wide(captions[i]));
    EXPECT_TRUE(copies[i]->normal_picture.SameBytes(ui::Picture(normal)));
    EXPECT_TRUE(copies[i]->hot_picture.SameBytes(ui::Picture(hot)));
    EXPECT_TRUE(copies[i]->disabled_picture.empty());
    EXPECT_EQ(copies[i]->normal_text_colour, kNormal);
    EXPECT_EQ(copies[i]->hot_text_colour, kHot);
    EXPECT_EQ(copies[i]->focus_text_colour, kFocus);
  }
  // The template itself is left as it was.
  EXPECT_FALSE(Template().visible());
  EXPECT_EQ(Template().text(), "模板");
  EXPECT_EQ(Template().tag, "");
  EXPECT_EQ(Template().left(), 10);
}

TEST_F(ButtonBarTest, CaptionListsSplitAtEveryCommaWithoutTrimming) {
  struct Case {
    const char* captions;
    std::vector<std::string> expected;
  } cases[] = {
      {"甲,,乙", {"甲", "", "乙"}},
      {"甲,乙,", {"甲", "乙"}},
      {"", {}},
      {"编码,翻译语言, 交换↑↓,粘贴,复制,清空", {"编码", "翻译语言", " 交换↑↓", "粘贴", "复制", "清空"}},
  };
  for (const auto& c : cases) {
    for (auto* copy : Copies()) DestroyWindow(copy->hwnd());
    BuildRow(c.captions);
    auto copies = Copies();
    std::vector<std::string> captions;
    for (auto* copy : copies) captions.push_back(copy->text());
    EXPECT_EQ(captions, c.expected) << c.captions;
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i]->tag, std::to_string(i + 1));
  }
}

TEST_F(ButtonBarTest, AClickOnAnyCopyReachesTheTemplatesHandlerWithTheCopysTag) {
  std::vector<std::string> clicked;
  Template().events.clicked = [&](ui::Control& sender) { clicked.push_back(sender.tag + ":" + sender.text()); };
  BuildRow("编码-翻译,进制-键码,截图,图标提取");
  auto copies = Copies();
  ASSERT_EQ(copies.size(), 4u);
  drive::Click(copies[2]->hwnd());
  drive::Click(copies[0]->hwnd());
  drive::Click(copies[3]->hwnd());
  EXPECT_EQ(clicked, (std::vector<std::string>{"3:截图", "1:编码-翻译", "4:图标提取"}));
}

TEST_F(ButtonBarTest, EmptyPicturesLeaveTheCopiesWithoutPictures) {
  builder.BuildButtonRow(Template(), "甲,乙", Style({}, {}));
  for (auto* copy : Copies()) {
    EXPECT_TRUE(copy->normal_picture.empty());
    EXPECT_TRUE(copy->hot_picture.empty());
  }
}

TEST_F(ButtonBarTest, ASecondCallAddsASecondSetOnTopOfTheFirst) {
  BuildRow("甲,乙");
  BuildRow("丙,丁");
  auto copies = Copies();
  ASSERT_EQ(copies.size(), 4u);
  int at_10 = 0;
  for (auto* copy : copies) at_10 += copy->left() == 10 ? 1 : 0;
  EXPECT_EQ(at_10, 2);
}

TEST_F(ButtonBarTest, ColumnsStackDownwards) {
  const auto built = builder.BuildButtonColumn(Template(), "甲,乙,丙", Style(normal, hot));
  auto copies = Copies();
  EXPECT_EQ(built, copies) << "the builder hands back its copies, in order";
  ASSERT_EQ(copies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copies[i]->left(), 10);
    EXPECT_EQ(copies[i]->top(), 20 + 24 * static_cast<int>(i));
    EXPECT_EQ(copies[i]->tag, std::to_string(i + 1));
  }
}

TEST_F(ButtonBarTest, CopiesOfATemplateOnATabPageBelongToThatPage) {
  BuildRow("甲,乙", "超级按钮_页上");
  auto copies = Copies("超级按钮_页上");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_FALSE(copies[0]->visible()) << "page 2 is not selected";
  form->get<ui::TabControl>("选择夹1").Select(1);
  EXPECT_TRUE(copies[0]->visible());
  EXPECT_TRUE(copies[1]->visible());
  EXPECT_FALSE(Template("超级按钮_页上").visible());
}

}  // namespace
