#pragma once

#include <StorageDefs.h>

class BEntry;
struct entry_ref;

// A list of entries that can be walked one at a time.
class BEntryList
{
public:
	BEntryList();
	virtual ~BEntryList();

	// Each returns B_ENTRY_NOT_FOUND after the last entry.
	virtual status_t GetNextEntry(BEntry* entry, bool traverse = false) = 0;
	// The ref of the next entry; B_ENTRY_NOT_FOUND after the last.
	virtual status_t GetNextRef(entry_ref* ref) = 0;
	// Fills `buffer` with up to `count` records; returns how many (0 at the
	// end) or a negative error.
	virtual int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT32_MAX) = 0;
	// Starts again at the first entry.
	virtual status_t Rewind() = 0;
	// The number of entries.
	virtual int32 CountEntries() = 0;

private:
	BEntryList(const BEntryList&) = delete;
	BEntryList& operator=(const BEntryList&) = delete;
};
