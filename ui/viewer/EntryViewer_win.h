// The viewer of one entry: a window of its own (its own taskbar button) that shows the entry
// as text, a picture or a sound where its bytes are one, and always as bytes; Tab switches
// between the two views, Escape closes it. It reads the archive with the checks extraction
// makes, and writes nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "form/EntryReader.h"
#include "preview/BytesRows.h"
#include "preview/Preview.h"
#include "ui/ControlBuilder_win.h"
#include "ui/viewer/BytesList_win.h"
#include "ui/viewer/PictureView_win.h"
#include "ui/viewer/SoundPlayer_win.h"
#include "ui/viewer/TextList_win.h"

class EntryViewer;

// Told when a viewer's window goes; the viewer may then be destroyed.
class ViewerOwner {
public:
    virtual void ViewerClosed(EntryViewer& viewer) = 0;

protected:
    ~ViewerOwner() = default;
};

class EntryViewer {
public:
    // Opens the viewer of the entry at `place` and shows it; `owner`, when there is one, is told
    // as its window goes. It follows the DPI of its monitor, or `dpi` when that is given. A
    // picture's pixels may take `pictureRoom` bytes.
    EntryViewer(EntryPlace place, ViewerOwner* owner, int dpi = 0,
                uint64_t pictureRoom = kMaxPictureBytes);
    ~EntryViewer();
    EntryViewer(const EntryViewer&) = delete;
    EntryViewer& operator=(const EntryViewer&) = delete;

    HWND Handle() const { return hwnd_; }
    const EntryPlace& Place() const { return place_; }
    // The bytes its picture's pixels take, given back when it goes.
    uint64_t PictureBytes() const { return preview_.picture.rgba.size(); }
    void BringToFront();

private:
    struct View {
        const char* tab;
        HWND control;
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK KeyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR self);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    bool OnKey(HWND control, WPARAM key);
    void CreateControls();
    void SetFonts();
    void LayOut();
    void FitTextScrollBar();
    void ShowView(size_t view);
    void TogglePlay();
    void ShowPlayState();
    void ShowNotice();

    EntryPlace place_;
    ViewerOwner* owner_;
    EntryReader reader_;
    BytesRows rows_;
    Preview preview_;
    BytesList bytes_;
    PictureView picture_;
    SoundPlayer player_;
    std::unique_ptr<TextList> lines_;  // the text view of a text of many lines

    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    std::unique_ptr<ControlFonts> fonts_;
    HFONT fixedFont_ = nullptr;
    size_t textColumns_ = 0;  // of the text's longest line, tabs every 8 columns
    HWND tabs_ = nullptr, sizeLine_ = nullptr, notice_ = nullptr, text_ = nullptr, play_ = nullptr;
    View views_[2] = {};
    size_t viewCount_ = 0;
    size_t shown_ = 0;
};
