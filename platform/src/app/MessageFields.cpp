/*
 * Keeps the fields of a message in the order they were added, with the name and value bytes in an
 * arena that grows by chunks. A short message is searched linearly; past kLinearLimit fields, or
 * when that many are reserved, a hash table by name and position lists by type are kept in step
 * with the field vector. Replaced and removed bytes stay in the arena as counted waste until
 * compacting rewrites it, so a pointer to a value does not outlive a call that may compact.
 * Emptied stores are kept per thread for the next message.
 */
#include "MessageFields.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace BPrivate {

namespace {

// Room for this many fields comes with the first: enough for most messages
// in one small allocation, as many as are searched without an index.
const size_t kFirstCapacity = 16;
// Positions start at 0, so -1 can never name a field.
const int32 kEmptySlot = -1;
const size_t kMaxChunkGrowth = 64 * 1024;
// Compacting moves every value of the message, so it waits until the holes
// are both large and most of the arena.
const size_t kCompactSlack = 16 * 1024;

// A power of two that keeps the table at most half full.
size_t slotCountFor(size_t fieldCount)
{
	// The size must be a power of two, because probing wraps with a mask. For 20 fields the loop
	// goes 16, 32, 64 and stops, since 64 is at least 40.
	size_t slotCount = 16;
	while (slotCount < fieldCount * 2)
		slotCount *= 2;
	return slotCount;
}

size_t alignUp(size_t value, size_t alignment)
{
	// Works only for a power-of-two alignment: 13 aligned to 8 gives 20 with its low three bits
	// cleared, which is 16.
	return (value + alignment - 1) & ~(alignment - 1);
}

} // namespace

// #pragma mark - Arena

Arena::Arena()
    : fCurrent(fInline), fUsed(0), fCapacity(sizeof(fInline)), fTotal(sizeof(fInline)),
      fChunks(NULL)
{
}

Arena::~Arena()
{
	Clear();
}

// The new chunk is as large as everything the arena has so far, up to kMaxChunkGrowth, or as large
// as the request if that is more. What was left of the current chunk stays unused.
char* Arena::_AllocateInNewChunk(size_t size)
{
	// Grow geometrically, so a growing message makes few chunks.
	_NewChunk(std::max(size, std::min(fTotal, kMaxChunkGrowth)));
	fUsed = size;
	return fCurrent;
}

void Arena::Reserve(size_t bytes)
{
	// Checks from the next 16-byte boundary, so that padding before the first value cannot use up
	// the reserved room. Testing the offset against the capacity first keeps the unsigned
	// subtraction from wrapping.
	size_t offset = alignUp(fUsed, 16);
	if (bytes == 0 || (offset <= fCapacity && bytes <= fCapacity - offset))
		return;
	_NewChunk(bytes);
}

void Arena::Clear()
{
	while (fChunks != NULL) {
		// The link lives inside the chunk, so it has to be read before the chunk is freed.
		Chunk* next = fChunks->next;
		::operator delete(fChunks);
		fChunks = next;
	}
	fCurrent = fInline;
	fUsed = 0;
	fCapacity = sizeof(fInline);
	fTotal = sizeof(fInline);
}

void Arena::_NewChunk(size_t capacity)
{
	// Rounding the header up keeps the data behind it at a 16-byte offset from the start of the
	// block.
	const size_t header = alignUp(sizeof(Chunk), 16);
	Chunk* chunk = static_cast<Chunk*>(::operator new(header + capacity));
	chunk->next = fChunks;
	chunk->capacity = capacity;
	fChunks = chunk;
	fCurrent = reinterpret_cast<char*>(chunk) + header;
	fUsed = 0;
	fCapacity = capacity;
	fTotal += capacity;
}

// #pragma mark - kept stores

namespace {

const size_t kKeptStores = 8;

// Trivially destructible, so that it may still be used while the thread's
// other objects go away; sKeptDrain empties it when the thread ends.
struct KeptStores
{
	MessageFields* stores[kKeptStores];
	size_t count;
	bool draining;
	bool drainSet;
};

// Zero-initialized as a thread_local, so each thread starts with no stores and both flags false.
thread_local KeptStores sKept;

struct KeptDrain
{
	~KeptDrain()
	{
		KeptStores& kept = sKept;
		// Set before the loop, so that a store disposed of from here on is deleted instead of
		// being put into an array that nothing empties again.
		kept.draining = true;
		while (kept.count > 0)
			delete kept.stores[--kept.count];
	}
};

} // namespace

// Kept stores were cleared when they were put away, so either way the caller gets an empty one.
MessageFields* MessageFields::Create()
{
	KeptStores& kept = sKept;
	if (kept.count > 0)
		return kept.stores[--kept.count];
	return new MessageFields;
}

void MessageFields::Dispose(MessageFields* fields)
{
	if (fields == NULL)
		return;
	KeptStores& kept = sKept;
	// An indexed or large store keeps memory that a small message would not
	// need.
	if (kept.draining || kept.count == kKeptStores || fields->_IsIndexed() ||
	    fields->fFields.capacity() > kFirstCapacity) {
		delete fields;
		return;
	}
	// The drain's destructor is registered when control first passes its declaration, so a thread
	// that never keeps a store has nothing to run at its end.
	if (!kept.drainSet) {
		kept.drainSet = true;
		static thread_local KeptDrain drain;
		(void)drain;
	}
	fields->Clear();
	kept.stores[kept.count++] = fields;
}

// #pragma mark - MessageField

// #pragma mark - MessageFields

MessageFields::MessageFields()
    : fNestingBound(0), fNameBits(0), fLive(0), fWasted(0), fBodySize(0), fLastFound(-1)
{
}

// The slots and type lists can be copied as they are because the fields keep their positions. The
// live count starts at 0, since copying the names and appending the values counts them again, and
// the holes of the source are left behind.
MessageFields::MessageFields(const MessageFields& other)
    : fSlots(other.fSlots), fTypes(other.fTypes), fNestingBound(other.fNestingBound),
      fNameBits(other.fNameBits), fLive(0), fWasted(0), fBodySize(other.CachedBodySize()),
      fLastFound(-1)
{
	// Allows 16 bytes of padding per field. This is only an estimate: the arena still grows if
	// many values need more.
	fArena.Reserve(other.fLive + 16 * other.fFields.size());
	fFields.reserve(other.fFields.size());
	for (const MessageField& source : other.fFields) {
		fFields.emplace_back();
		MessageField& field = fFields.back();
		field.fName = _CopyName(source.fName, source.fNameLength);
		field.fPrefix = source.fPrefix;
		field.fNameLength = source.fNameLength;
		field.fType = source.fType;
		field.fFixedSize = source.fFixedSize;
		field.fTypeIndex = source.fTypeIndex;
		field.fCount = 0;
		field.fFirst = FieldValue{NULL, 0, 0};
		if (source.fCount > 1)
			field._More().reserve(source.fCount - 1);
		for (int32 i = 0; i < source.fCount; i++)
			Append(&field, source.ValueAt(i).data, source.ValueAt(i).size);
	}
	SetCachedBodySize(other.CachedBodySize());
}

uint32 MessageFields::HashName(std::string_view name)
{
	// FNV-1a: names are short, and this beats a general string hash there.
	uint32 hash = 2166136261u;
	// The cast keeps the hash the same whether char is signed or not; the multiplication is meant
	// to wrap at 32 bits.
	for (char c : name)
		hash = (hash ^ (uint8)c) * 16777619u;
	return hash;
}

// Linear probing, for an indexed store only, as an empty table has no valid mask. With 16 slots a
// hash of 0x2F starts at slot 15 and goes on at 0. The search ends because the table is at most
// half full and so has an empty slot; comparing hashes first avoids most string comparisons.
int32 MessageFields::_IndexedIndexOf(const NameKey& key) const
{
	std::string_view name = key.View();
	uint32 hash = HashName(name);
	size_t mask = fSlots.size() - 1;
	for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
		const Slot& entry = fSlots[slot];
		if (entry.position == kEmptySlot)
			return -1;
		if (entry.hash == hash && fFields[entry.position].NameView() == name)
			return entry.position;
	}
}

const char* MessageFields::_CopyName(const char* name, size_t length)
{
	char* copy = fArena.Allocate(length + 1, 1);
	CopyBytes(copy, name, length);
	copy[length] = '\0';
	// The terminator counts too, so whoever gives up a name must waste its length plus one.
	fLive += length + 1;
	return copy;
}

// Does not look for an existing field of that name. The returned pointer holds only until the
// field vector grows or shifts.
MessageField* MessageFields::Add(const NameKey& key, type_code type, bool fixedSize)
{
	fBodySize.store(kUnknownSize, std::memory_order_relaxed);
	if (fFields.capacity() == 0)
		fFields.reserve(kFirstCapacity);
	const char* copy = _CopyName(key.data, key.length);
	fFields.emplace_back();
	MessageField& field = fFields.back();
	field.fName = copy;
	field.fPrefix = key.prefix;
	field.fNameLength = (uint32)key.length;
	// Bits are only added here and in Rename(), and reset in Clear(). A set bit may therefore stem
	// from a name that is gone.
	fNameBits |= key.Bit();
	field.fType = type;
	field.fFixedSize = fixedSize;
	field.fTypeIndex = TypeIndexOf(type);
	field.fCount = 0;
	field.fFirst = FieldValue{NULL, 0, 0};
	int32 position = (int32)fFields.size() - 1;

	if (!_IsIndexed()) {
		// The new field is already in the vector, so building the index covers it and nothing is
		// left to insert.
		if (fFields.size() > (size_t)kLinearLimit)
			_BuildIndex(fFields.size());
		return &fFields.back();
	}

	// The count includes the new field: with 32 slots, the 17th field makes the table grow to 64
	// before it is inserted.
	if (fFields.size() * 2 > fSlots.size())
		_Rehash(fSlots.size() * 2);
	uint32 hash = HashName(key.View());
	_InsertSlot(hash, position);
	_AddPosition(type, position);
	return &fFields.back();
}

char* MessageFields::_AddWithSpaceSlow(const NameKey& key, type_code type, bool fixedSize,
                                       size_t size)
{
	MessageField* field = Add(key, type, fixedSize);
	try {
		// A new field takes any size but one past 32 bits.
		char* space = AppendSpace(field, size);
		if (space == NULL)
			throw std::bad_alloc();
		return space;
	} catch (const std::bad_alloc&) {
		// The field just added is the last one. Removing it leaves no field without a value behind
		// when the space could not be had.
		RemoveAt(CountFields() - 1);
		throw;
	}
}

status_t MessageFields::Append(MessageField* field, const void* data, size_t size)
{
	char* target = AppendSpace(field, size);
	if (target == NULL)
		return B_BAD_VALUE;
	CopyBytes(target, data, size);
	return B_OK;
}

// Returns uninitialized space that the caller must fill, or NULL when the size differs from that
// of a fixed-size field's first value.
char* MessageFields::_AppendSpaceSlow(MessageField* field, size_t size)
{
	if (field->fFixedSize && field->fCount > 0 && size != field->fFirst.size)
		return NULL;
	if (size > UINT32_MAX)
		throw std::bad_alloc();
	char* target = fArena.Allocate(size, field->_Alignment(size));
	FieldValue value{target, (uint32)size, (uint32)size};
	// The first value sits in the field itself, so a field with a single value needs no vector.
	// The count is raised only after the push, which may throw.
	if (field->fCount == 0)
		field->fFirst = value;
	else
		field->_More().push_back(value);
	field->fCount++;
	fLive += size;
	return target;
}

status_t MessageFields::ReplaceAt(MessageField* field, int32 index, const void* data, size_t size)
{
	fBodySize.store(kUnknownSize, std::memory_order_relaxed);
	FieldValue& value = field->_ValueAt(index);
	if (field->fFixedSize && size != value.size)
		return B_BAD_VALUE;
	if (size > UINT32_MAX)
		return B_NO_MEMORY;
	// The capacity stays when a value shrinks: 100 bytes replaced by 40 can later grow back to 80
	// in place. The live count goes by capacity and so does not change.
	if (size <= value.capacity) {
		// The new bytes may come from this very value.
		memmove(value.data, data, size);
		value.size = (uint32)size;
		return B_OK;
	}
	// The old bytes stay where they are until the copy is done, so `data`
	// may point into this message.
	char* target = fArena.Allocate(size, field->_Alignment(size));
	memcpy(target, data, size);
	fLive += size;
	_Waste(value.capacity);
	value = FieldValue{target, (uint32)size, (uint32)size};
	// Must come last: compacting frees the old chunks, and `data` may point into one of them.
	_CompactIfWasteful();
	return B_OK;
}

void MessageFields::RemoveValueAt(MessageField* field, int32 index)
{
	fBodySize.store(kUnknownSize, std::memory_order_relaxed);
	_Waste(field->ValueAt(index).capacity);
	// fMore begins with the second value, hence index - 1. When the first value goes, the next one
	// moves into fFirst. A field that loses its last value stays, with a count of 0, and takes a
	// new size from the next append.
	if (index > 0) {
		field->fMore->erase(field->fMore->begin() + (index - 1));
	} else if (field->fMore != NULL && !field->fMore->empty()) {
		field->fFirst = field->fMore->front();
		field->fMore->erase(field->fMore->begin());
	}
	field->fCount--;
	_CompactIfWasteful();
}

void MessageFields::ReserveValues(MessageField* field, int32 count, size_t bytes)
{
	// The first value needs no room in fMore: 2 values present and 3 to come make 4 entries.
	if (count > 0 && field->fCount + count > 1)
		field->_More().reserve(field->fCount + count - 1);
	fArena.Reserve(bytes);
}

void MessageFields::_Waste(size_t bytes)
{
	fLive -= bytes;
	fWasted += bytes;
}

void MessageFields::_CompactIfWasteful()
{
	// With 18000 bytes wasted, a message with 20000 live bytes is left alone, while one with 10000
	// is compacted.
	if (fWasted <= kCompactSlack || fWasted <= fLive)
		return;

	// Clearing the arena frees its chunks, so the bytes are first saved outside it, each name
	// followed by its values. The second loop must read them back in exactly that order.
	std::vector<char> saved;
	saved.reserve(fLive);
	for (const MessageField& field : fFields) {
		saved.insert(saved.end(), field.fName, field.fName + field.fNameLength + 1);
		for (int32 i = 0; i < field.fCount; i++) {
			const FieldValue& value = field.ValueAt(i);
			saved.insert(saved.end(), value.data, value.data + value.size);
		}
	}

	fArena.Clear();
	fArena.Reserve(saved.size() + 16 * fFields.size());
	const char* source = saved.data();
	fLive = 0;
	fWasted = 0;
	for (MessageField& field : fFields) {
		field.fName = _CopyName(source, field.fNameLength);
		source += field.fNameLength + 1;
		for (int32 i = 0; i < field.fCount; i++) {
			FieldValue& value = field._ValueAt(i);
			value.data = fArena.Allocate(value.size, field._Alignment(value.size));
			memcpy(value.data, source, value.size);
			// Room left over from values that had shrunk is given up here.
			value.capacity = value.size;
			source += value.size;
			fLive += value.size;
		}
	}
}

void MessageFields::RemoveAt(int32 index)
{
	fBodySize.store(kUnknownSize, std::memory_order_relaxed);
	MessageField& field = fFields[index];
	_Waste(field.fNameLength + 1);
	for (int32 i = 0; i < field.fCount; i++)
		_Waste(field.ValueAt(i).capacity);

	if (_IsIndexed()) {
		// The slot is found through the field's name and old position, so this has to happen
		// before positions shift and before the field is erased.
		_EraseSlot(_SlotOf(index));
		// Later fields move down by one: after removing 5, field 6 is found at 5. Empty slots hold
		// -1 and are never above the index.
		for (Slot& entry : fSlots) {
			if (entry.position > index)
				entry.position--;
		}

		type_code type = field.fType;
		for (TypePositions& entry : fTypes) {
			std::vector<int32>& positions = entry.positions;
			// Binary search works because positions are added in rising order, and shifting them
			// down keeps that order.
			if (entry.type == type)
				positions.erase(std::lower_bound(positions.begin(), positions.end(), index));
			for (int32& position : positions) {
				if (position > index)
					position--;
			}
		}
		fTypes.erase(
		    std::remove_if(fTypes.begin(), fTypes.end(),
		                   [](const TypePositions& entry) { return entry.positions.empty(); }),
		    fTypes.end());
	}

	// `field` refers into this vector, so it may not be used after this.
	fFields.erase(fFields.begin() + index);
	if (fFields.empty())
		Clear();
	else
		_CompactIfWasteful();
}

void MessageFields::Rename(int32 index, std::string_view name)
{
	uint32 hash = HashName(name);
	// Must precede the change of name, because the slot is looked up by the hash of the current
	// one. Position and type stay, so the type lists need no change.
	if (_IsIndexed())
		_EraseSlot(_SlotOf(index));
	MessageField& field = fFields[index];
	_Waste(field.fNameLength + 1);
	fBodySize.store(kUnknownSize, std::memory_order_relaxed);
	field.fName = _CopyName(name.data(), name.size());
	field.fPrefix = NameKey(name).prefix;
	fNameBits |= NameKey(name).Bit();
	field.fNameLength = (uint32)name.size();
	if (_IsIndexed())
		_InsertSlot(hash, index);
	_CompactIfWasteful();
}

// Sizes the index at once for the expected count, so that adding up to that many fields needs no
// rehash: 100 fields get 256 slots.
void MessageFields::Reserve(int32 fieldCount)
{
	fFields.reserve(fieldCount);
	if (fieldCount <= kLinearLimit)
		return;
	if (!_IsIndexed())
		_BuildIndex(fieldCount);
	else if ((size_t)fieldCount * 2 > fSlots.size())
		_Rehash(slotCountFor(fieldCount));
}

void MessageFields::Clear()
{
	// Clearing the vector keeps its capacity, which is what a kept store saves the next message.
	fFields.clear();
	fSlots.clear();
	fTypes.clear();
	fArena.Clear();
	// The size of an empty body is known, so this is 0 and not kUnknownSize.
	fBodySize.store(0, std::memory_order_relaxed);
	fNestingBound = 0;
	fNameBits = 0;
	fLive = 0;
	fWasted = 0;
}

int32 MessageFields::CountOfType(type_code type) const
{
	if (type == B_ANY_TYPE)
		return CountFields();
	if (_IsIndexed()) {
		const TypePositions* list = _PositionsOf(type);
		return list != NULL ? (int32)list->positions.size() : 0;
	}
	int32 count = 0;
	for (const MessageField& field : fFields) {
		if (field.Type() == type)
			count++;
	}
	return count;
}

int32 MessageFields::IndexOfNthOfType(type_code type, int32 n) const
{
	if (n < 0)
		return -1;
	if (type == B_ANY_TYPE)
		return n < CountFields() ? n : -1;
	if (_IsIndexed()) {
		const TypePositions* list = _PositionsOf(type);
		if (list == NULL || (size_t)n >= list->positions.size())
			return -1;
		// The list is in rising order, so its nth entry is also the nth such field of the message.
		return list->positions[n];
	}
	for (size_t i = 0; i < fFields.size(); i++) {
		// `n` is lowered only at fields of the right type: for types A, B, A and n = 1, the search
		// for A ends at index 2.
		if (fFields[i].Type() == type && n-- == 0)
			return (int32)i;
	}
	return -1;
}

void MessageFields::_BuildIndex(size_t expectedCount)
{
	fSlots.assign(slotCountFor(expectedCount), Slot{0, kEmptySlot});
	fTypes.clear();
	for (size_t i = 0; i < fFields.size(); i++) {
		_InsertSlot(HashName(fFields[i].NameView()), (int32)i);
		_AddPosition(fFields[i].Type(), (int32)i);
	}
}

// Reinserts by the stored hashes, without reading the names again. The slot count must be a power
// of two.
void MessageFields::_Rehash(size_t slotCount)
{
	std::vector<Slot> old(slotCount, Slot{0, kEmptySlot});
	old.swap(fSlots);
	for (const Slot& entry : old) {
		if (entry.position != kEmptySlot)
			_InsertSlot(entry.hash, entry.position);
	}
}

void MessageFields::_InsertSlot(uint32 hash, int32 position)
{
	size_t mask = fSlots.size() - 1;
	size_t slot = hash & mask;
	while (fSlots[slot].position != kEmptySlot)
		slot = (slot + 1) & mask;
	fSlots[slot] = Slot{hash, position};
}

// Compares positions, not names. The position must be in the table under the field's current name,
// or the loop would not end.
size_t MessageFields::_SlotOf(int32 position) const
{
	size_t mask = fSlots.size() - 1;
	size_t slot = HashName(fFields[position].NameView()) & mask;
	while (fSlots[slot].position != position)
		slot = (slot + 1) & mask;
	return slot;
}

void MessageFields::_EraseSlot(size_t slot)
{
	// Backward-shift deletion keeps every probe chain unbroken without
	// tombstones.
	size_t mask = fSlots.size() - 1;
	fSlots[slot].position = kEmptySlot;
	for (size_t next = (slot + 1) & mask; fSlots[next].position != kEmptySlot;
	     next = (next + 1) & mask) {
		// For example, entries with homes 3, 3 and 4 lie in slots 3, 4 and 5. Erasing slot 3 moves
		// the second to 3, and then the third to 4, its home; slot 5 ends up empty.
		size_t home = fSlots[next].hash & mask;
		// Leave the entry if its home lies cyclically in (slot, next].
		bool stays = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
		if (stays)
			continue;
		fSlots[slot] = fSlots[next];
		fSlots[next].position = kEmptySlot;
		slot = next;
	}
}

// The position must be higher than those already listed for the type, since RemoveAt() and
// IndexOfNthOfType() rely on sorted lists.
void MessageFields::_AddPosition(type_code type, int32 position)
{
	for (TypePositions& entry : fTypes) {
		if (entry.type == type) {
			entry.positions.push_back(position);
			return;
		}
	}
	fTypes.push_back(TypePositions{type, {position}});
}

const MessageFields::TypePositions* MessageFields::_PositionsOf(type_code type) const
{
	for (const TypePositions& entry : fTypes) {
		if (entry.type == type)
			return &entry;
	}
	return NULL;
}

} // namespace BPrivate
