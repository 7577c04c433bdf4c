/*
 * Keeps an ordered array of untyped pointers, growing and shrinking it in whole blocks. The list
 * owns the array but not what the pointers refer to, so removing items or destroying the list
 * frees none of them. Insertions and removals shift the tail with memmove and go through _Resize()
 * when the capacity has to change, while fCount tells how many slots are in use. Bad indexes are
 * refused with false or NULL.
 */
#include <List.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// _Resize() divides by the block size, so anything below 1 becomes 1.
BList::BList(int32 blockSize)
    : fItems(NULL), fCount(0), fCapacity(0), fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

// Delegates first because the assignment reallocates fItems and needs it to start as NULL.
BList::BList(const BList& other) : BList(other.fBlockSize)
{
	*this = other;
}

BList::~BList()
{
	std::free(fItems);
}

BList& BList::operator=(const BList& other)
{
	if (&other == this)
		return *this;
	fBlockSize = other.fBlockSize;
	if (!_Resize(other.fCount))
		return *this;
	if (other.fCount > 0)
		std::memcpy(fItems, other.fItems, size_t(other.fCount) * sizeof(void*));
	fCount = other.fCount;
	return *this;
}

// Compares the pointers themselves, not what they refer to; the count test also keeps memcmp away
// from a NULL array.
bool BList::operator==(const BList& other) const
{
	return fCount == other.fCount &&
	       (fCount == 0 || std::memcmp(fItems, other.fItems, size_t(fCount) * sizeof(void*)) == 0);
}

bool BList::operator!=(const BList& other) const
{
	return !(*this == other);
}

// Sets the capacity to the smallest multiple of the block size that holds
// `count` items.
bool BList::_Resize(int32 count)
{
	if (count < 0)
		return false;
	// Rounds up in 64 bits so that the sum cannot overflow: with a block size of 20, 21 items give
	// (21 + 19) / 20 = 2 blocks, 40 slots. An empty list still gets one block.
	int64 blocks = (int64(count) + fBlockSize - 1) / fBlockSize;
	int64 capacity = std::max<int64>(blocks, 1) * fBlockSize;
	if (capacity > INT32_MAX)
		return false;
	if (capacity == fCapacity && fItems != NULL)
		return true;
	void** items = static_cast<void**>(std::realloc(fItems, size_t(capacity) * sizeof(void*)));
	// A failed realloc leaves the old array untouched, which is good enough when it already holds
	// `count` items, as in a shrink.
	if (items == NULL)
		return count <= fCapacity;
	fItems = items;
	fCapacity = int32(capacity);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	// An index equal to fCount is allowed and appends.
	if (index < 0 || index > fCount || fCount == INT32_MAX)
		return false;
	if (fCount == fCapacity && !_Resize(fCount + 1))
		return false;
	std::memmove(fItems + index + 1, fItems + index, size_t(fCount - index) * sizeof(void*));
	fItems[index] = item;
	fCount++;
	return true;
}

bool BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == NULL || index < 0 || index > fCount)
		return false;
	int32 added = list->fCount;
	if (added == 0)
		return true;
	if (added > INT32_MAX - fCount)
		return false;
	// Copied first: `list` may be this list.
	void** source = static_cast<void**>(std::malloc(size_t(added) * sizeof(void*)));
	if (source == NULL)
		return false;
	std::memcpy(source, list->fItems, size_t(added) * sizeof(void*));
	bool resized = fCount + added <= fCapacity || _Resize(fCount + added);
	if (resized) {
		std::memmove(fItems + index + added, fItems + index,
		             size_t(fCount - index) * sizeof(void*));
		std::memcpy(fItems + index, source, size_t(added) * sizeof(void*));
		fCount += added;
	}
	std::free(source);
	return resized;
}

bool BList::AddList(const BList* list)
{
	return AddList(list, fCount);
}

// Takes out the first match; further copies of the same pointer stay.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return NULL;
	void* item = fItems[index];
	RemoveItems(index, 1);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count < 0)
		return false;
	// A count reaching past the end is cut: RemoveItems(3, 100) on 5 items removes 2.
	count = std::min(count, fCount - index);
	std::memmove(fItems + index, fItems + index + count,
	             size_t(fCount - index - count) * sizeof(void*));
	// With a block size of 20 and a capacity of 60, dropping to 20 items leaves 40 free slots, so
	// the array is resized for 40 and one spare block remains.
	fCount -= count;
	// Shrink only past a spare block, so that adding and removing at a block
	// boundary does not reallocate every time. A failed shrink keeps the old
	// block, which is harmless.
	if (int64(fCapacity) - fCount >= 2 * int64(fBlockSize))
		_Resize(fCount + fBlockSize);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = item;
	return true;
}

void BList::MakeEmpty()
{
	fCount = 0;
	_Resize(0);
}

// The compare function receives the addresses of two slots, so it has to dereference once to get
// at the item pointers.
void BList::SortItems(int (*compareFunc)(const void*, const void*))
{
	if (compareFunc != NULL && fCount > 1)
		std::qsort(fItems, size_t(fCount), sizeof(void*), compareFunc);
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
		return false;
	std::swap(fItems[indexA], fItems[indexB]);
	return true;
}

bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
		return false;
	void* item = fItems[fromIndex];
	// `toIndex` is the place after the move: in a b c d, moving 0 to 2 shifts b and c left and
	// gives b c a d.
	if (fromIndex < toIndex) {
		std::memmove(fItems + fromIndex, fItems + fromIndex + 1,
		             size_t(toIndex - fromIndex) * sizeof(void*));
	} else if (fromIndex > toIndex) {
		std::memmove(fItems + toIndex + 1, fItems + toIndex,
		             size_t(fromIndex - toIndex) * sizeof(void*));
	}
	fItems[toIndex] = item;
	return true;
}

void* BList::ItemAt(int32 index) const
{
	return index >= 0 && index < fCount ? fItems[index] : NULL;
}

void* BList::FirstItem() const
{
	return fCount > 0 ? fItems[0] : NULL;
}

void* BList::LastItem() const
{
	return fCount > 0 ? fItems[fCount - 1] : NULL;
}

bool BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}

bool BList::HasItem(const void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::IndexOf(void* item) const
{
	return IndexOf(static_cast<const void*>(item));
}

int32 BList::IndexOf(const void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}

// Stops at the first item for which `func` returns true. fCount is read again each round, so a
// list that changes size during the walk is followed at its new size.
void BList::DoForEach(bool (*func)(void* item))
{
	if (func == NULL)
		return;
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == NULL)
		return;
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i], arg))
			break;
	}
}
