// What an entry's outcome says: its words in messages, and the outcomes that count as
// failures or are decided from the directory alone.
#include "archive/ExtractionEngine.h"

// Turns an outcome into fixed text and sorts it by two separate yes-or-no tests, all three
// functions working from their argument alone, so they share no state and need no order of calls.
const char* DescribeOutcome(EntryOutcome outcome) {
    switch (outcome) {
    case EntryOutcome::NotTried: return "not tried";
    case EntryOutcome::Extracted: return "extracted";
    case EntryOutcome::Kept: return "kept the file already there";
    case EntryOutcome::UnsafeName: return "unsafe name";
    case EntryOutcome::NameNotHeld: return "a name Windows cannot hold";
    case EntryOutcome::NameNotConverted: return "a name its code page cannot convert";
    case EntryOutcome::SlashInName: return "a '/' in the name (only '\\' makes folders)";
    case EntryOutcome::NegativeSize: return "negative size";
    case EntryOutcome::NegativeOffset: return "negative offset";
    case EntryOutcome::BadRange: return "bytes beyond the end of the archive";
    case EntryOutcome::ArchiveChanged: return "the archive changed since it was read";
    case EntryOutcome::ArchiveUnreadable: return "the archive cannot be opened";
    case EntryOutcome::ReadFailed: return "read failed";
    case EntryOutcome::WriteFailed: return "write failed";
    case EntryOutcome::ThroughLink: return "path goes through a link";
    case EntryOutcome::IsTheArchive: return "the archive itself";
    case EntryOutcome::OutOfMemory: return "not enough memory";
    }
    // Reached by a value with no case above, so the caller gets printable text and never a null
    // pointer.
    return "unknown";
}

// Failure is told by exclusion: an outcome added to the enum counts as one until it is named here.
// NotTried is left out, so entries a stopped job never reached are not failures.
bool IsFailure(EntryOutcome outcome) {
    return outcome != EntryOutcome::NotTried && outcome != EntryOutcome::Extracted &&
           outcome != EntryOutcome::Kept;
}

bool IsDecidedFromDirectory(EntryOutcome outcome) {
    switch (outcome) {
    case EntryOutcome::UnsafeName:
    case EntryOutcome::NameNotHeld:
    case EntryOutcome::NameNotConverted:
    case EntryOutcome::SlashInName:
    case EntryOutcome::NegativeSize:
    case EntryOutcome::NegativeOffset:
    // Plan also gives this to an entry number below 1 or above the directory's count, which has no
    // range at all.
    case EntryOutcome::BadRange: return true;
    // ThroughLink and WriteFailed land here although Plan can set them for folder names, as they
    // depend on the disk.
    default: return false;
    }
}
