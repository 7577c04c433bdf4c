#pragma once

#include <SupportDefs.h>

// An ordered list of untyped pointers. Storage grows and shrinks in
// multiples of the block size given to the constructor.
class BList
{
public:
	// An empty list growing by blockSize items at a time.
	BList(int32 blockSize = 20);
	// A list of the same pointers.
	BList(const BList& other);
	virtual ~BList();

	// Makes this a list of other's pointers.
	BList& operator=(const BList& other);
	// True when both hold the same pointers in the same order.
	bool operator==(const BList& other) const;
	// True when the pointers or their order differ.
	bool operator!=(const BList& other) const;

	// Adding and removing. Indexes out of range fail (false / NULL).
	bool AddItem(void* item, int32 index);
	// Appends item.
	bool AddItem(void* item);
	// Inserts the items of list at index.
	bool AddList(const BList* list, int32 index);
	// Appends the items of list.
	bool AddList(const BList* list);
	// Removes the first occurrence of item; false when it is not there.
	bool RemoveItem(void* item);
	// Removes the item at index and returns it, or NULL.
	void* RemoveItem(int32 index);
	// Removes count items from index.
	bool RemoveItems(int32 index, int32 count);
	// Puts item in place of the one at index.
	bool ReplaceItem(int32 index, void* item);
	// Removes every item (the items themselves are not freed).
	void MakeEmpty();

	// Reordering. The compare function gets pointers to two items, as
	// qsort() passes them.
	void SortItems(int (*compareFunc)(const void*, const void*));
	// Exchanges the items at both indexes.
	bool SwapItems(int32 indexA, int32 indexB);
	// Moves the item at fromIndex to toIndex, shifting those between.
	bool MoveItem(int32 fromIndex, int32 toIndex);

	// Retrieving. ItemAtFast() does no range check.
	void* ItemAt(int32 index) const;
	// The first item, or NULL.
	void* FirstItem() const;
	// The item at index, unchecked.
	void* ItemAtFast(int32 index) const { return fItems[index]; }
	// The last item, or NULL.
	void* LastItem() const;
	// The array of items.
	void* Items() const { return fItems; }

	// True when item is in the list.
	bool HasItem(void* item) const;
	// True when item is in the list.
	bool HasItem(const void* item) const;
	// The index of item, or -1.
	int32 IndexOf(void* item) const;
	// The index of item, or -1.
	int32 IndexOf(const void* item) const;
	// The number of items.
	int32 CountItems() const { return fCount; }
	// True when the list has no items.
	bool IsEmpty() const { return fCount == 0; }

	// Calls `func` for each item in order until it returns true.
	void DoForEach(bool (*func)(void* item));
	// Calls func(item, arg) for each item in order until it returns true.
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	bool _Resize(int32 count);

	void** fItems;
	int32 fCount;
	int32 fCapacity;
	int32 fBlockSize;
};
