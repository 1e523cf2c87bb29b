/*
 * Turns a list of archive entries into an OLE drag that the drop target can pull files from.
 * MakeEntryDataObject checks and cleans the names, works out the folders they need, and hands one
 * ordered item list to the data object. The target first asks for the descriptor block, then for
 * the contents of each file by its index in that block, and gets a stream that reads the archive
 * on demand. That shared index is what ties a name to its bytes, so both must come from the same
 * unchanged list. DragEntries then runs the drag with a drop source that lives only for the call.
 */
#include "ui/EntryDrag_win.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>

#include "archive/SafeName.h"
#include "archive/WrittenName.h"
#include "form/EntryReader.h"
#include "form/PodArchive.h"

namespace {

// What the object offers: folders first (made before the files in them), then the files.
struct DragItem {
    std::string name;  // as the archive has it, folders separated by '\'
    bool folder = false;
    // Left at its default for a folder, for which GetData gives no stream.
    EntryPlace place;  // of a file
};

// A COM object made with new, of one interface and the interfaces that interface derives from
// (`iids`, IUnknown aside): its reference count, and its end when the last reference goes.
template <class Interface, const IID*... iids>
class CountedObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || ((iid == *iids) || ...)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object, refs_ included, is gone after the
        // delete.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Virtual so that the delete in Release also destroys the derived class's members; protected
    // so that outside code has to go through Release.
    virtual ~CountedObject() = default;

private:
    // Starts at 1, the reference held by whoever called new, so a new object is handed out without
    // a further AddRef.
    ULONG refs_ = 1;
};

// An entry's bytes as a stream that Explorer reads from the start to the end.
class EntryBytesStream final : public CountedObject<IStream, &IID_IStream, &IID_ISequentialStream> {
public:
    explicit EntryBytesStream(EntryPlace place) : reader_(std::move(place)) {}

    HRESULT STDMETHODCALLTYPE Read(void* to, ULONG size, ULONG* read) override {
        // Seek may leave the position past the end, which counts as nothing left. With 100 bytes
        // and the position at 90, a request for 64 gives 10 bytes and S_FALSE; at 120 it gives 0
        // bytes and S_FALSE.
        const int64_t left = std::max<int64_t>(0, reader_.Size() - at_);
        const ULONG n = ULONG(std::min<int64_t>(left, size));
        if (n > 0 && !reader_.ReadAt(at_, to, n)) {
            if (read) *read = 0;
            return STG_E_READFAULT;
        }
        // Moved only after a successful read, so a failed one leaves the position where it was.
        at_ += n;
        if (read) *read = n;
        return n < size ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        const int64_t from = origin == STREAM_SEEK_SET   ? 0
                             : origin == STREAM_SEEK_CUR ? at_
                                                         : reader_.Size();
        const int64_t to = from + move.QuadPart;
        // A position before the start is refused and the old one kept; one past the end is
        // accepted, and Read copes with it.
        if (to < 0) return STG_E_INVALIDFUNCTION;
        at_ = to;
        if (now) now->QuadPart = uint64_t(at_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        // Zeroing also leaves the name pointer null, so the caller has no string to free.
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = uint64_t(reader_.Size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    EntryReader reader_;
    int64_t at_ = 0;
};

class EntryDataObject final : public CountedObject<IDataObject, &IID_IDataObject> {
public:
    explicit EntryDataObject(std::vector<DragItem> items) : items_(std::move(items)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // A zeroed medium has a null pUnkForRelease, which makes the receiver the owner:
        // ReleaseStgMedium then frees the memory block or releases the stream.
        std::memset(medium, 0, sizeof *medium);
        if (format->cfFormat == Descriptors() && (format->tymed & TYMED_HGLOBAL)) {
            HGLOBAL memory = DescriptorBlock();
            if (!memory) return E_OUTOFMEMORY;
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = memory;
            return S_OK;
        }
        if (format->cfFormat == Contents() && (format->tymed & TYMED_ISTREAM)) {
            // The index counts all items, folders included. With two folders and three files, 2 to
            // 4 are valid, while 0 and 1 are folders and have no contents to give.
            if (format->lindex < 0 || size_t(format->lindex) >= items_.size() ||
                items_[size_t(format->lindex)].folder)
                return DV_E_LINDEX;
            // Each request makes a new stream with its own reader and position, so several can be
            // read independently.
            auto* stream =
                new (std::nothrow) EntryBytesStream(items_[size_t(format->lindex)].place);
            if (!stream) return E_OUTOFMEMORY;
            medium->tymed = TYMED_ISTREAM;
            medium->pstm = stream;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format->cfFormat == Descriptors() && (format->tymed & TYMED_HGLOBAL)) return S_OK;
        if (format->cfFormat == Contents() && (format->tymed & TYMED_ISTREAM)) return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // The interface requires this pointer to be set to null even when the call is not
        // implemented.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        // An index of -1 offers the format as a whole; the target names a particular file when it
        // calls GetData.
        FORMATETC formats[2] = {{Descriptors(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                                {Contents(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}};
        return SHCreateStdEnumFmtEtc(2, formats, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    static CLIPFORMAT Descriptors() {
        // Registering the same name again returns the same format number, so calling this for
        // every comparison is fine.
        return CLIPFORMAT(RegisterClipboardFormatA(CFSTR_FILEDESCRIPTORA));
    }
    static CLIPFORMAT Contents() {
        return CLIPFORMAT(RegisterClipboardFormatA(CFSTR_FILECONTENTS));
    }

    // A FILEGROUPDESCRIPTOR: a folder or a file for each item, in the items' order.
    HGLOBAL DescriptorBlock() const {
        // The group structure already holds one descriptor, so this allots one more than is used:
        // three items get room for four.
        const size_t bytes = sizeof(FILEGROUPDESCRIPTORA) + items_.size() * sizeof(FILEDESCRIPTORA);
        // GHND gives movable memory filled with zeros, so descriptor fields not set below stay 0.
        // Being movable, it has to be locked to get a pointer.
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        auto* group = memory ? static_cast<FILEGROUPDESCRIPTORA*>(GlobalLock(memory)) : nullptr;
        if (!group) {
            if (memory) GlobalFree(memory);
            return nullptr;
        }
        group->cItems = UINT(items_.size());
        for (size_t i = 0; i < items_.size(); ++i) {
            FILEDESCRIPTORA& d = group->fgd[i];
            const DragItem& item = items_[i];
            // The size is declared valid for files only.
            d.dwFlags = FD_ATTRIBUTES | FD_PROGRESSUI | (item.folder ? 0 : FD_FILESIZE);
            d.dwFileAttributes = item.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
            d.nFileSizeLow = item.folder ? 0 : DWORD(item.place.size);
            // Nothing is cut here: MakeEntryDataObject admits only names shorter than MAX_PATH,
            // and a folder's path is never longer than the name it came from.
            lstrcpynA(d.cFileName, item.name.c_str(), MAX_PATH);
        }
        GlobalUnlock(memory);
        return memory;
    }

    // Must not change after construction, since the target's indexes refer to this order.
    std::vector<DragItem> items_;
};

class EntryDropSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, never reaching 0: no Release may delete an object that was not made with new.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the caller's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Escape is tested first, so it cancels even if the button has been let go at the same
        // moment.
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

DragOut MakeEntryDataObject(const PodArchive& archive, const std::vector<int32_t>& entries) {
    DragOut out;
    std::vector<DragItem> items;
    std::set<std::string> folders;
    const WrittenNames written;
    std::string folder, leaf;
    // If memory runs out, the result has null data and leftOut as counted so far.
    try {
        std::vector<DragItem> files;
        for (int32_t entry : entries) {
            std::optional<EntryPlace> place = PlaceOfEntry(archive, entry);
            if (!place) continue;
            // The name as extraction writes it: the same rule, the same folders.
            if (written.Check(place->name) != NameVerdict::Safe) {
                ++out.leftOut;
                continue;
            }
            written.Path(place->name, folder, leaf);
            DragItem file;
            file.name = folder.empty() ? leaf : folder + '\\' + leaf;
            // The descriptor's name field holds MAX_PATH characters with the terminating zero. A
            // longer name is left out and counted, since cutting it would give the file another
            // name.
            if (file.name.size() >= MAX_PATH) {
                ++out.leftOut;
                continue;
            }
            const NameComponents parts = written.Parts(folder);  // each folder above the file
            // For "ART\UI" this adds "ART" and then "ART\UI". The set keeps one of each, however
            // many files share them.
            for (auto part = parts.begin(); part != parts.end(); ++part)
                folders.insert(folder.substr(0, part.End()));
            if (written.NamesFolder(place->name)) {  // "EMPTY\\": that folder, as extraction has it
                folders.insert(file.name);
                continue;
            }
            // Moved last, because the checks above still read place->name.
            file.place = std::move(*place);
            files.push_back(std::move(file));
        }
        for (const std::string& path : folders) {  // sorted: a folder before those in it
            DragItem item;
            item.name = path;
            item.folder = true;
            items.push_back(std::move(item));
        }
        for (DragItem& file : files) items.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        return out;
    }
    // No object is made for an empty list, so the caller sees null data and starts no drag.
    if (items.empty()) return out;
    out.data = new (std::nothrow) EntryDataObject(std::move(items));
    return out;
}

bool DragEntries(IDataObject* data) {
    EntryDropSource source;
    DWORD effect = DROPEFFECT_NONE;
    // DoDragDrop returns only when the drag has ended, so the source on the stack outlives its
    // use. The caller keeps its own reference to the data object.
    return DoDragDrop(data, &source, DROPEFFECT_COPY, &effect) == DRAGDROP_S_DROP;
}
