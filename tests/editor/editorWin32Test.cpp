// The built DLL's editor in a real Win32 window (Windows, or Wine with an X display): what only
// Win32 has, the keyboard focus and the desktop's DPI, in the host windows of
// support/win32Windows.cpp. The cases every window system shares are in editorWindowTest.cpp.
#include <utility>
#include <vector>

#include "tests/editor/editorWindowFixture.h"

#include <windows.h>

namespace {

// The keys the host's windows heard, as (window, virtual key) of each WM_KEYDOWN, while a case
// listens in front of the host windows' own procedure.
std::vector<std::pair<HWND, WPARAM>> hostKeysHeard;
WNDPROC hostProcedure = nullptr;

LRESULT CALLBACK keyListeningProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) hostKeysHeard.emplace_back(hwnd, wParam);
  return CallWindowProcA(hostProcedure, hwnd, message, wParam, lParam);
}

class EditorWin32Test : public EditorWindowTest {
 protected:
  // The first of the program's host windows: one top-level window, a container in it per slot.
  void SetUp() override {
    EditorWindowTest::SetUp();
    if (HasFatalFailure()) return;
    parent_ = static_cast<HWND>(windows().parentFor(kSlot));
    topLevel_ = GetAncestor(parent_, GA_ROOT);
    ASSERT_NE(topLevel_, nullptr);
  }

  void TearDown() override {
    stopListening();
    EditorWindowTest::TearDown();
  }

  void openEditor() {
    EditorWindowTest::openEditor();
    editor_ = GetWindow(parent_, GW_CHILD);
  }

  void listenForHostKeys() {
    hostKeysHeard.clear();
    for (HWND window : {topLevel_, parent_})
      hostProcedure = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&keyListeningProcedure)));
    listening_ = true;
  }
  void stopListening() {
    if (!listening_) return;
    for (HWND window : {topLevel_, parent_})
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProcedure));
    listening_ = false;
  }

  HWND topLevel_ = nullptr;
  HWND parent_ = nullptr;
  HWND editor_ = nullptr;
  bool listening_ = false;
};

// The keys are the host's: after a real click in the editor the focus is still the host's and a
// key goes to its window (so space still starts playback); a key the system hands the editor's
// window anyway goes on to the host's window. The host gives the editor what it wants it to have
// through effEditKeyDown: the arrows step the slider pressed last and answer 1, other keys 0.
TEST_F(EditorWin32Test, AfterAClickInTheEditorKeysGoToTheHostWhichHandsItTheArrows) {
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  listenForHostKeys();
  SetForegroundWindow(topLevel_);
  SetFocus(topLevel_);
  POINT where{kDelay.area.centerX(), kDelay.area.centerY()};
  ClientToScreen(editor_, &where);
  SetCursorPos(where.x, where.y);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "the click never reached the editor";
  EXPECT_NE(GetFocus(), editor_) << "the click gave the editor the focus";

  hostKeysHeard.clear();
  INPUT space[2] = {};
  space[0].type = space[1].type = INPUT_KEYBOARD;
  space[0].ki.wVk = space[1].ki.wVk = VK_SPACE;
  space[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, space, sizeof(INPUT)), 2u);
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& heard : hostKeysHeard)
      if (heard.second == VK_SPACE && (heard.first == topLevel_ || heard.first == parent_)) return true;
    return false;
  })) << "space never reached the host's window";

  hostKeysHeard.clear();
  PostMessageA(editor_, WM_KEYDOWN, VK_UP, 1);
  PostMessageA(editor_, WM_KEYUP, VK_UP, 1 | (3u << 30));
  EXPECT_TRUE(waitUntil([&] { return !hostKeysHeard.empty(); }));
  EXPECT_EQ(hostKeysHeard, (std::vector<std::pair<HWND, WPARAM>>{{parent_, VK_UP}}));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.5f) << "the editor's window used a key itself";

  EXPECT_EQ(plugin->dispatch(effEditKeyDown, ' ', VKEY_SPACE, nullptr, 0), 0);
  EXPECT_EQ(plugin->dispatch(effEditKeyDown, 0, VKEY_UP, nullptr, 0), 1);
  EXPECT_NEAR(plugin->getParameter(kDelayTag), 0.6f, 1e-5f);
  // 0.6 * 5635 = 3381: frame 21.
  EXPECT_TRUE(waitUntil([&] { return frameShown(kDelay, true) == 21; })) << "shown: " << frameShown(kDelay, true);
}

// The parent window's DPI picks the set: 96 1x, 144 1.5x, 192 2x. Wine takes its DPI from the
// prefix's registry when a process starts, so the ordinary run checks 96 and a second run of this
// test in a prefix of its own at 192 dpi (tests/editor/CMakeLists.txt) checks 2x.
TEST_F(EditorWin32Test, TheParentWindowsDpiPicksTheSet) {
  // As a DPI-aware host is: an unaware process is told 96 whatever the screen.
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const displayScale* scale = nullptr;
  for (const displayScale& s : kDisplayScales)
    if (atScale(96, s.factor) == dpi) scale = &s;
  if (!scale) GTEST_SKIP() << "the desktop is at " << dpi << " dpi, which names no set";
  ScaleEnvironment noOverride(nullptr);
  host.setCanDo("sizeWindow", 1);
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  const std::pair<int, int> size{atScale(kEditorWidth, scale->factor), atScale(kEditorHeight, scale->factor)};
  EXPECT_EQ(plugin->editorSize(), size) << dpi << " dpi";
  RECT client{};
  ASSERT_TRUE(GetClientRect(editor_, &client));
  EXPECT_EQ(std::make_pair(static_cast<int>(client.right), static_cast<int>(client.bottom)), size);
  // The host heard of the size the desktop made (it had not asked for the rectangle before).
  EXPECT_EQ(host.callsOf(audioMasterSizeWindow).size(), scale->factor == 1.0f ? 0u : 1u);
  EXPECT_TRUE(waitUntil([&] { return frameShown(kDelay.at(*scale)) == 17; }))
      << "shown: " << frameShown(kDelay.at(*scale));

  // A host that asks before the open is told the size the open makes, and needs no resize.
  closeEditor();
  host.clearCalls();
  EXPECT_EQ(plugin->editorSize(), size) << "getRect before open, " << dpi << " dpi";
  openEditor();
  ASSERT_TRUE(GetClientRect(editor_, &client));
  EXPECT_EQ(std::make_pair(static_cast<int>(client.right), static_cast<int>(client.bottom)), size);
  EXPECT_TRUE(host.callsOf(audioMasterSizeWindow).empty());
}

}  // namespace
