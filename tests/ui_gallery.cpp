// A window with every kind of control the toolkit offers, for end-to-end
// tests of the toolkit and the test driver, and for looking at; and a
// dialog it opens, for the keys a dialog takes.
#include <windows.h>

#include "ui/button_bar.h"
#include "ui/form.h"
#include "ui/message_loop.h"

namespace {

const ui::FormDef kGallery{"窗口_展示", "控件展示", 560, 400, false, RGB(236, 244, 252)};

const ui::ControlDef kControls[] = {
    {ui::Kind::SkinButton, "超级按钮2", "", 8, 8, 80, 24, "", ui::kHidden},
    {ui::Kind::PictureButton, "图形按钮_关闭", "", 520, 8, 19, 17},
    {ui::Kind::CheckPictureButton, "图形按钮_选择框", "", 8, 44, 16, 16},
    {ui::Kind::Label, "标签_选择框", "", 28, 44, 150, 16, "探测时隐藏助手"},
    {ui::Kind::Label, "标签_结果", "", 200, 44, 320, 16},
    {ui::Kind::TabControl, "选择夹1", "", 8, 68, 540, 240, "窗口探测\n消息操作"},
    {ui::Kind::Label, "标签1", "选择夹1", 8, 10, 60, 18, "句柄：", 0, 0},
    {ui::Kind::Edit, "编辑框_窗口_句柄", "选择夹1", 70, 8, 120, 20, "", 0, 0},
    {ui::Kind::Label, "标签2", "选择夹1", 8, 38, 60, 18, "类名：", 0, 0},
    {ui::Kind::Edit, "编辑框_窗口_类名", "选择夹1", 70, 36, 120, 20, "", 0, 0},
    {ui::Kind::CheckBox, "选择框_置顶", "选择夹1", 8, 64, 120, 18, "窗口置顶", 0, 0},
    {ui::Kind::RadioButton, "单选框_十到十六", "选择夹1", 8, 88, 100, 18, "十到十六", ui::kGroup | ui::kChecked, 0},
    {ui::Kind::RadioButton, "单选框_十六到十", "选择夹1", 110, 88, 100, 18, "十六到十", 0, 0},
    {ui::Kind::ComboBox, "组合框_语言", "选择夹1", 8, 112, 180, 20, "易语言\nvisual basic", 0, 0},
    {ui::Kind::ProgressBar, "进度条1", "选择夹1", 8, 146, 180, 16, "", 0, 0},
    {ui::Kind::Button, "按钮_发送", "选择夹1", 8, 170, 80, 24, "发送消息", 0, 0},
    {ui::Kind::Button, "按钮_对话框", "选择夹1", 96, 170, 80, 24, "对话框", 0, 0},
    {ui::Kind::TreeView, "树型框_窗口", "选择夹1", 210, 8, 150, 190, "", 0, 0},
    {ui::Kind::ListView, "超级列表框_记录", "选择夹1", 370, 8, 160, 190, "序号:40\n方向:100", 0, 0},
    {ui::Kind::Edit, "编辑框_消息", "选择夹1", 8, 8, 520, 190, "第二页：多行编辑框", ui::kMultiLine, 1},
    {ui::Kind::Label, "标签_状态条", "", 8, 318, 540, 18, "就绪"},
};

// A dialog: its controls in tab order, the multi-line box last (Tab goes
// into it as a character).
const ui::FormDef kDialog{"窗口_对话框", "对话框", 320, 200, false, RGB(255, 255, 255), nullptr, false,
                          ui::FormKeys::kDialog};

const ui::ControlDef kDialogControls[] = {
    {ui::Kind::Label, "标签_对话框", "", 8, 10, 40, 16, "名称："},
    {ui::Kind::Edit, "编辑框_名称", "", 50, 8, 110, 20},
    {ui::Kind::ComboBox, "组合框_种类", "", 170, 8, 130, 20, "甲\n乙\n丙"},
    {ui::Kind::ListView, "超级列表框_项", "", 8, 36, 152, 80, "项:120"},
    {ui::Kind::Button, "按钮_确定", "", 8, 126, 72, 24, "确定", ui::kDefault},
    {ui::Kind::Button, "按钮_另一个", "", 88, 126, 72, 24, "另一个"},
    {ui::Kind::Edit, "编辑框_备注", "", 170, 36, 130, 114, "", ui::kMultiLine},
};

ui::Picture Resource(const wchar_t* name) { return ui::Picture(ui::ResourceBytes(name)); }

// The dialog over the gallery: its buttons and its closing say so in the
// gallery's result line.
void OpenDialog(HWND owner, ui::Label& result) {
  auto* dialog = new ui::Form(kDialog, kDialogControls);
  dialog->get<ui::ListView>("超级列表框_项").AddRow({"第一项"});
  dialog->get<ui::Button>("按钮_确定").events.clicked = [&result](ui::Control&) { result.set_text("对话框：确定"); };
  dialog->get<ui::Button>("按钮_另一个").events.clicked = [&result](ui::Control&) {
    result.set_text("对话框：另一个");
  };
  dialog->on_menu = [&result](int id) {
    if (id == IDOK) result.set_text("对话框：OK");
  };
  dialog->on_destroy = [&result] { result.set_text("对话框：关闭"); };
  RECT r{};
  GetWindowRect(owner, &r);
  SetWindowPos(dialog->hwnd(), HWND_TOP, r.left + 60, r.top + 60, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  dialog->get<ui::Edit>("编辑框_名称").Focus();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  auto* form = new ui::Form(kGallery, kControls);
  ui::Form& f = *form;
  f.on_destroy = [] { PostQuitMessage(0); };

  auto& result = f.get<ui::Label>("标签_结果");
  result.text_colour = RGB(200, 0, 0);
  auto& bar = f.get<ui::SkinButton>("超级按钮2");
  bar.events.clicked = [&result](ui::Control& sender) { result.set_text("按钮" + sender.tag + "：" + sender.text()); };
  ui::BarStyle style;
  style.normal_picture = ui::ResourceBytes(L"SKIN_NORMAL");
  style.hot_picture = ui::ResourceBytes(L"SKIN_HOT");
  ui::ButtonBarBuilder().BuildButtonRow(bar, "窗口探测,消息操作,窗口树,代码生成", style);

  auto& close = f.get<ui::PictureButton>("图形按钮_关闭");
  close.SetPictures(Resource(L"CLOSE_NORMAL"), Resource(L"CLOSE_HOT"), Resource(L"CLOSE_PRESSED"), {});
  close.events.clicked = [form](ui::Control&) { DestroyWindow(form->hwnd()); };

  auto& check = f.get<ui::CheckPictureButton>("图形按钮_选择框");
  check.SetCheckPictures(Resource(L"CHECK_OFF"), Resource(L"CHECK_OFF_HOT"), Resource(L"CHECK_ON"),
                         Resource(L"CHECK_ON_HOT"));
  check.events.clicked = [&result](ui::Control& c) {
    result.set_text(static_cast<ui::CheckPictureButton&>(c).on() ? "选择框：开" : "选择框：关");
  };

  f["编辑框_窗口_句柄"].events.changed = [&result](ui::Control& c) { result.set_text("句柄：" + c.text()); };
  f["组合框_语言"].events.changed = [&f, &result](ui::Control&) {
    auto& combo = f.get<ui::ComboBox>("组合框_语言");
    result.set_text("语言：" + combo.item(combo.selection()));
  };
  f.get<ui::ComboBox>("组合框_语言").Select(0);
  auto& progress = f.get<ui::ProgressBar>("进度条1");
  progress.SetRange(0, 100);
  progress.SetPosition(60);
  progress.SetBarColour(RGB(54, 110, 156));
  auto& tree = f.get<ui::TreeView>("树型框_窗口");
  HTREEITEM root = tree.AddItem(nullptr, "桌面");
  tree.AddItem(tree.AddItem(root, "Korrin|648x451"), "编辑框");
  tree.Expand(root);
  auto& list = f.get<ui::ListView>("超级列表框_记录");
  list.AddRow({"1", "发送"});
  list.AddRow({"2", "接收"});
  f.get<ui::Label>("标签_状态条").back_colour = RGB(200, 220, 240);
  f["按钮_对话框"].events.clicked = [form, &result](ui::Control&) { OpenDialog(form->hwnd(), result); };

  f.ShowCentred();
  return ui::RunMessageLoop();
}
