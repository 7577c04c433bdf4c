#pragma once

#include <SupportDefs.h>

// An ordered list of untyped pointers. Storage grows and shrinks in
// multiples of the block size given to the constructor.
class BList
{
public:
	BList(int32 blockSize = 20);
	BList(const BList& other);
	virtual ~BList();

	BList& operator=(const BList& other);
	bool operator==(const BList& other) const;
	bool operator!=(const BList& other) const;

	// Adding and removing. Indexes out of range fail (false / NULL).
	bool AddItem(void* item, int32 index);
	bool AddItem(void* item);
	bool AddList(const BList* list, int32 index);
	bool AddList(const BList* list);
	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	// Reordering. The compare function gets pointers to two items, as
	// qsort() passes them.
	void SortItems(int (*compareFunc)(const void*, const void*));
	bool SwapItems(int32 indexA, int32 indexB);
	bool MoveItem(int32 fromIndex, int32 toIndex);

	// Retrieving. ItemAtFast() does no range check.
	void* ItemAt(int32 index) const;
	void* FirstItem() const;
	void* ItemAtFast(int32 index) const { return fItems[index]; }
	void* LastItem() const;
	void* Items() const { return fItems; }

	bool HasItem(void* item) const;
	bool HasItem(const void* item) const;
	int32 IndexOf(void* item) const;
	int32 IndexOf(const void* item) const;
	int32 CountItems() const { return fCount; }
	bool IsEmpty() const { return fCount == 0; }

	// Calls `func` for each item in order until it returns true.
	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	bool _Resize(int32 count);

	void** fItems;
	int32 fCount;
	int32 fCapacity;
	int32 fBlockSize;
};
