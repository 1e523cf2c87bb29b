/*
 * Runs the window that shows one archive entry in up to two views picked by tabs: text, picture or
 * sound where the bytes are one, then raw bytes. The constructor builds the reader and preview
 * first, then the window, its controls, fonts and layout, and shows it last. WindowProc ties the
 * window to its object and hands messages to OnMessage, while KeyProc sits in front of the tabs
 * and views so that OnKey sees their keys first. The views share one place, and shown_ is the
 * visible one. Closing ends in ViewerClosed, after which the viewer may no longer exist.
 */
#include "ui/viewer/EntryViewer_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "preview/TextBuilder.h"
#include "ui/ControlPaint_win.h"
#include "ui/WindowClass_win.h"
#include "ui/WindowPlacement_win.h"
#include "ui/WindowText_win.h"
#include "ui/viewer/GdiplusDecoder_win.h"
#include "ui/viewer/ViewerIds.h"

namespace {

// WM_GETMINMAXINFO works out the frame from this same style, so the two must agree.
// WS_CLIPCHILDREN keeps background painting off the controls.
const DWORD kViewerStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The inside at first, and the least it can be made, in twips; then spacing in pixels at 96 DPI.
constexpr int kWidth = 9600, kHeight = 7200, kMinWidth = 4800, kMinHeight = 3600;
constexpr int kMargin = 6, kGap = 4, kButtonWidth = 100, kButtonHeight = 25;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// Children start with no size; LayOut places them once the fonts are set. The text box and Play
// button are made without WS_VISIBLE and stay hidden until ShowView picks them.
HWND MakeChild(HWND parent, const char* cls, const char* text, DWORD style, DWORD exStyle, int id) {
    return CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(INT_PTR(id)), Instance(), nullptr);
}

// The names are literals, so the pointers kept in views_ stay good for the viewer's whole life.
const char* TabOf(PreviewKind kind) {
    switch (kind) {
    case PreviewKind::Text: return "Text";
    case PreviewKind::Picture: return "Picture";
    case PreviewKind::Sound: return "Sound";
    case PreviewKind::Bytes: break;
    }
    return "Bytes";
}

}  // namespace

// The order of the members in the class matters: reader_ is built from place_, since the argument
// is already moved from, and rows_, preview_ and bytes_ each need one built before them.
EntryViewer::EntryViewer(EntryPlace place, ViewerOwner* owner, int dpi, uint64_t pictureRoom)
    : place_(std::move(place)),
      owner_(owner),
      reader_(place_),
      rows_(reader_),
      preview_(MakePreview(reader_, place_.name, DecodeWithGdiplus, pictureRoom)),
      bytes_(rows_) {
    RegisterWindowClass(DARVEX_VIEWER_CLASS, WindowProc);
    const std::string title = (TextBuilder() << place_.name << DARVEX_VIEWER_TITLE_END).Text();
    hwnd_ = CreateWindowExA(WS_EX_APPWINDOW, DARVEX_VIEWER_CLASS, title.c_str(), kViewerStyle,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                            nullptr, Instance(), this);
    if (!hwnd_) return;
    dpi_ = dpi > 0 ? dpi : WindowDpi(hwnd_);
    CreateControls();
    SetFonts();
    // 9600 x 7200 twips are 640 x 480 pixels at 96 DPI and 960 x 720 at 144. LayOut is called as
    // well, since a size that did not change brings no WM_SIZE.
    SetInsideSize(hwnd_, kWidth, kHeight, dpi_);
    LayOut();
    ShowView(0);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
}

EntryViewer::~EntryViewer() {
    owner_ = nullptr;  // going already: no one is to be told
    // The window goes while the members still live, because its last messages stop player_ and
    // clear hwnd_. The font follows once no control uses it.
    if (hwnd_) DestroyWindow(hwnd_);
    if (fixedFont_) DeleteObject(fixedFont_);
}

void EntryViewer::BringToFront() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    SetForegroundWindow(hwnd_);
}

void EntryViewer::CreateControls() {
    tabs_ = MakeChild(hwnd_, WC_TABCONTROLA, "", WS_VISIBLE, 0, IDC_VIEW_TABS);
    TextBuilder sizeLine;
    sizeLine << preview_.sizeLine;
    if (!preview_.notice.empty()) sizeLine << " - " << preview_.notice;
    // An archive that cannot be read gives no bytes; the directory still says how many.
    const std::string shown =
        reader_.Access() != EntryAccess::Whole && reader_.Access() != EntryAccess::Cut
            ? ByteCount(place_.size)
            : sizeLine.Text();
    sizeLine_ = MakeChild(hwnd_, "STATIC", shown.c_str(),
                          WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, IDC_VIEW_SIZE);
    notice_ = MakeChild(hwnd_, "STATIC", "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0,
                        IDC_VIEW_NOTICE);
    ShowNotice();

    switch (preview_.kind) {
    case PreviewKind::Text:
        // Passing either limit is enough to swap the edit box for a list of lines. If that list
        // cannot be made, text_ stays null, no Text tab is added and Bytes becomes view 0.
        if (preview_.lines > kMaxEditLines || preview_.longestLine > kMaxEditLineLength) {
            lines_ = std::make_unique<TextList>(preview_.text);
            text_ = lines_->Create(hwnd_, IDC_VIEW_TEXT);
            if (text_) views_[viewCount_++] = {TabOf(preview_.kind), text_};
            else SetWindowTextA(sizeLine_, kNoMemoryToShow);
            break;
        }
        text_ = MakeChild(hwnd_, "EDIT", "",
                          WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                          WS_EX_CLIENTEDGE, IDC_VIEW_TEXT);
        // Zero asks for the largest limit the control has, not for an empty one.
        SendMessageA(text_, EM_SETLIMITTEXT, 0, 0);
        // Runs one step past the end, where a made-up line break closes the last line. CR LF
        // counts as a line and an empty one, which leaves the maximum alone. A tab moves to the
        // next multiple of 8: "ab", a tab and "c" give 2, 8, then 9 columns.
        for (size_t at = 0, column = 0; at <= preview_.text.size(); ++at) {
            const char c = at < preview_.text.size() ? preview_.text[at] : '\n';
            if (c == '\n' || c == '\r') {
                textColumns_ = std::max(textColumns_, column);
                column = 0;
            } else {
                column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
            }
        }
        SetWindowTextA(text_, preview_.text.c_str());
        preview_.text = std::string();  // the control holds it now
        views_[viewCount_++] = {TabOf(preview_.kind), text_};
        break;
    case PreviewKind::Picture:
        views_[viewCount_++] = {TabOf(preview_.kind),
                                picture_.Create(hwnd_, IDC_VIEW_PICTURE, preview_.picture)};
        break;
    case PreviewKind::Sound:
        play_ = MakeChild(hwnd_, "BUTTON", "Play", WS_TABSTOP | BS_PUSHBUTTON, 0, IDC_VIEW_PLAY);
        views_[viewCount_++] = {TabOf(preview_.kind), play_};
        ShowPlayState();
        break;
    case PreviewKind::Bytes: break;
    }
    // Bytes comes last and is added for each kind, so viewCount_ is 1 or 2: it fits views_ and is
    // never a zero divisor in OnKey.
    views_[viewCount_++] = {"Bytes", bytes_.Create(hwnd_, IDC_VIEW_BYTES)};

    for (size_t i = 0; i < viewCount_; ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(views_[i].tab);
        SendMessageA(tabs_, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        // Set after the control's own subclass, so KeyProc sees a key before it. The procedure and
        // the id together name a subclass, so 0 can serve again on the same control.
        SetWindowSubclass(views_[i].control, KeyProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    SetWindowSubclass(tabs_, KeyProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void EntryViewer::SetFonts() {
    fonts_ = std::make_unique<ControlFonts>(dpi_);
    // The controls still use the old font here; it is deleted at the end, after they have been
    // given the new one.
    HFONT oldFixed = fixedFont_;
    // Nine points are 12 pixels at 96 DPI and 18 at 144. The minus sign asks for that character
    // height, not the height of the whole cell.
    fixedFont_ = CreateFontA(-MulDiv(9, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    // The tabs' room around their names follows the DPI as their font does.
    SendMessageA(tabs_, TCM_SETPADDING, 0, MAKELPARAM(MulDiv(6, dpi_, 96), MulDiv(3, dpi_, 96)));
    const WPARAM dialog = reinterpret_cast<WPARAM>(fonts_->For(0));
    for (HWND c : {tabs_, sizeLine_, notice_, play_})
        if (c) SendMessageA(c, WM_SETFONT, dialog, FALSE);
    // lines_ can exist without a window when its Create failed, so text_ is tested too.
    if (lines_ && text_) lines_->SetFont(fixedFont_);
    else if (text_) SendMessageA(text_, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont_), FALSE);
    bytes_.SetFont(fixedFont_);
    picture_.SetDpi(dpi_);
    if (oldFixed) DeleteObject(oldFixed);
}

// Stacks the tabs, size line and notice from the top and gives the view what is left. Lengths
// scale with rounding: at 144 DPI the margin of 6 becomes 9 and the button's height of 25 becomes
// 38.
void EntryViewer::LayOut() {
    RECT inside;
    GetClientRect(hwnd_, &inside);
    auto px = [this](int pixelsAt96) { return MulDiv(pixelsAt96, dpi_, 96); };
    const int margin = px(kMargin), gap = px(kGap), width = inside.right - 2 * margin;
    const int line = TextLineHeight(sizeLine_);
    RECT tab = {0, 0, 0, 0};
    SendMessageA(tabs_, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    int y = margin;
    const int tabsHeight = tab.bottom + px(2);
    MoveWindow(tabs_, margin, y, width, tabsHeight, TRUE);
    y += tabsHeight + gap;
    MoveWindow(sizeLine_, margin, y, width, line, TRUE);
    y += line + gap / 2;
    MoveWindow(notice_, margin, y, width, line, TRUE);
    y += line + gap;
    // A window too low for the rows above would otherwise give a negative height.
    const int height = std::max(0, int(inside.bottom) - margin - y);
    for (size_t i = 0; i < viewCount_; ++i) {
        if (views_[i].control == play_)
            MoveWindow(play_, margin, y, px(kButtonWidth), px(kButtonHeight), TRUE);
        else MoveWindow(views_[i].control, margin, y, width, height, TRUE);
    }
    FitTextScrollBar();
}

// The text box has a horizontal scroll bar only while its longest line is wider than it (the
// list of a long text's lines sees to its own).
void EntryViewer::FitTextScrollBar() {
    if (!text_ || lines_) return;
    const TEXTMETRICA tm = FontMetrics(text_, fixedFont_);
    RECT outer;
    GetWindowRect(text_, &outer);
    const LRESULT margins = SendMessageA(text_, EM_GETMARGINS, 0, 0);
    // The space for characters, taken from the outer width. A box 628 pixels wide with 2-pixel
    // edges, a 17-pixel bar and no margins has 607: at 7 pixels a character 86 columns fit (602)
    // and 87 (609) need the bar.
    const int room = int(outer.right - outer.left) - 2 * GetSystemMetrics(SM_CXEDGE) -
                     SystemMetricForDpi(SM_CXVSCROLL, dpi_) - LOWORD(margins) - HIWORD(margins);
    const bool wide = int64_t(textColumns_) * tm.tmAveCharWidth > room;
    const LONG style = GetWindowLongA(text_, GWL_STYLE);
    if (wide == ((style & WS_HSCROLL) != 0)) return;
    SetWindowLongA(text_, GWL_STYLE, wide ? style | WS_HSCROLL : style & ~WS_HSCROLL);
    // Windows keeps using the old frame after a style change until SWP_FRAMECHANGED makes it
    // measure again.
    SetWindowPos(text_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void EntryViewer::ShowView(size_t view) {
    // Also stops the -1 of a tab control without a selection, which as size_t is a huge number.
    if (view >= viewCount_) return;
    shown_ = view;
    for (size_t i = 0; i < viewCount_; ++i)
        ShowWindow(views_[i].control, i == view ? SW_SHOW : SW_HIDE);
    // Setting the selection by message sends no TCN_SELCHANGE, so this does not come back here
    // through WM_NOTIFY.
    SendMessageA(tabs_, TCM_SETCURSEL, WPARAM(view), 0);
    // The focus moves only within an active window; otherwise WM_ACTIVATE sets it later. A
    // disabled control cannot take keys, so the window itself gets them and passes them to OnKey.
    if (GetActiveWindow() == hwnd_) {
        HWND control = views_[view].control;
        SetFocus(IsWindowEnabled(control) ? control : hwnd_);
    }
}

// One button starts and stops. A sound that ends by itself is reported by MM_WOM_DONE, which puts
// the label back.
void EntryViewer::TogglePlay() {
    if (player_.Playing()) {
        player_.Stop();
    } else if (SoundPlayer::HasDevice()) {
        const WavSound& s = preview_.sound;
        if (!player_.Play(hwnd_, s.format, preview_.bytes.data() + s.dataOffset, s.dataSize))
            SetWindowTextA(notice_, "cannot play this sound: the sound device refuses it");
    }
    ShowPlayState();
}

// Where the system has no sound device, the button says so instead of failing when pressed.
void EntryViewer::ShowPlayState() {
    if (!play_) return;
    const bool device = SoundPlayer::HasDevice();
    SetWindowTextA(play_, !device ? "No sound device" : player_.Playing() ? "Stop" : "Play");
    EnableWindow(play_, device);
}

// The notice follows what the reader found last: an archive that changes while its bytes
// are shown is noticed at the next read.
void EntryViewer::ShowNotice() {
    const std::string notice = AccessNotice(reader_.Access(), reader_.Size(), reader_.EntrySize());
    // Set only when it differs, since this can run for each unreadable row drawn and would repaint
    // the same words each time.
    if (notice_ && WindowText(notice_) != notice) SetWindowTextA(notice_, notice.c_str());
}

// True means the key is used up and goes no further. `control` is the window that had the focus,
// which is hwnd_ itself when no control has it.
bool EntryViewer::OnKey(HWND control, WPARAM key) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    // Posted, not sent: closing may destroy the viewer, and KeyProc is still using it for this
    // key.
    case VK_ESCAPE: PostMessageA(hwnd_, WM_CLOSE, 0, 0); return true;
    // With two views this goes 0, 1, 0; with one, (0 + 1) % 1 stays at 0.
    case VK_TAB: ShowView((shown_ + 1) % viewCount_); return true;
    case VK_RETURN:
        if (control != play_) return false;
        TogglePlay();
        return true;
    case 'A':
        if (!ctrl || control != text_) return false;
        if (lines_) lines_->SelectAll();
        else SendMessageA(text_, EM_SETSEL, 0, -1);
        return true;
    case 'C':
        if (!ctrl) return false;
        // The edit box falls through to false and does its own copying.
        if (control == bytes_.Handle()) bytes_.CopySelectedRow();
        else if (lines_ && control == text_) lines_->CopySelectedLines();
        else return false;
        return true;
    }
    return false;
}

// The keys every control of the viewer shares; the rest is the control's own.
LRESULT CALLBACK EntryViewer::KeyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                      DWORD_PTR self) {
    auto* viewer = reinterpret_cast<EntryViewer*>(self);
    switch (msg) {
    case WM_KEYDOWN:
        if (viewer->OnKey(hwnd, wp)) return 0;
        break;
    case WM_CHAR:  // what the keys above made of themselves: no beep; the lines take none
        // 27 is what Escape turns into, and 1 is Ctrl+A.
        if (wp == '\t' || wp == 27 || wp == '\r' || wp == 1 ||
            (viewer->lines_ && hwnd == viewer->text_))
            return 0;
        break;
    // A subclass has to be taken off before its window is gone; the message still goes on to the
    // control.
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, KeyProc, 0); break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK EntryViewer::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<EntryViewer*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        // Set here because messages arrive before CreateWindowExA returns, and their handlers use
        // hwnd_.
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<EntryViewer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // A top-level window gets WM_GETMINMAXINFO even before WM_NCCREATE, when no object is tied to
    // it yet.
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // Both links are cut first, so that a later message finds no object and the destructor
        // does not destroy the window again. After ViewerClosed only the local result is used.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        const LRESULT result = DefWindowProcA(hwnd, msg, wp, lp);
        // The last word: the owner may destroy the viewer.
        if (self->owner_) self->owner_->ViewerClosed(*self);
        return result;
    }
    return self->OnMessage(msg, wp, lp);
}

LRESULT EntryViewer::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE: LayOut(); return 0;
    case WM_GETMINMAXINFO: {
        RECT least = {0, 0, TwipsToPixels(kMinWidth, dpi_), TwipsToPixels(kMinHeight, dpi_)};
        // Turns the least inside, 320 x 240 pixels at 96 DPI, into the outer size that Windows
        // asks for.
        AdjustWindowRectEx(&least, kViewerStyle, FALSE, WS_EX_APPWINDOW);
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
        return 0;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const NMHDR*>(lp);
        if (n->hwndFrom == tabs_ && n->code == TCN_SELCHANGE)
            ShowView(size_t(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    case WM_COMMAND:
        if (GET_WM_COMMAND_ID(wp, lp) == IDC_VIEW_PLAY && GET_WM_COMMAND_CMD(wp, lp) == BN_CLICKED)
            TogglePlay();
        return 0;
    case MM_WOM_DONE:
        // The handle tells player_ which device has finished.
        player_.Done(reinterpret_cast<HWAVEOUT>(wp));
        ShowPlayState();
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item->CtlID == IDC_VIEW_PICTURE) picture_.Draw(*item);
        else if (item->CtlID == IDC_VIEW_TEXT && lines_) lines_->DrawLine(*item);
        else if (item->CtlID == IDC_VIEW_BYTES && !bytes_.DrawRow(*item)) ShowNotice();
        return TRUE;
    }
    // A read-only edit box asks for its colours with this message, not WM_CTLCOLOREDIT. The brush
    // belongs to the system and must not be deleted.
    case WM_CTLCOLORSTATIC:
        // The read-only text is a page to read, not a greyed-out box.
        if (reinterpret_cast<HWND>(lp) == text_) {
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_KEYDOWN:  // no control has the focus: a disabled Play button, say
        if (OnKey(hwnd_, wp)) return 0;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) {
            HWND control = views_[shown_].control;
            // Returning without DefWindowProcA matters, as that would put the focus on the window
            // itself.
            SetFocus(control && IsWindowEnabled(control) ? control : hwnd_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        dpi_ = LOWORD(wp);
        // Fonts come before the move, so that a WM_SIZE it causes already measures the new ones.
        // LayOut runs again in case the size stayed the same.
        SetFonts();
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        LayOut();
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return 0;
    }
    // The viewer may be gone when DestroyWindow returns, so no member is touched after it.
    case WM_CLOSE: DestroyWindow(hwnd_); return 0;
    // The sound stops while the window it reports to still exists.
    case WM_DESTROY: player_.Stop(); return 0;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}
