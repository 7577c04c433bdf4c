#include "MessageFields.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace BPrivate {

namespace {

// Up to this many fields a linear scan beats hashing.
const int32 kLinearLimit = 8;
const int32 kEmptySlot = -1;
const size_t kMaxChunkGrowth = 64 * 1024;
const size_t kCompactSlack = 4096;

// A power of two that keeps the table at most half full.
size_t slotCountFor(size_t fieldCount)
{
	size_t slotCount = 16;
	while (slotCount < fieldCount * 2)
		slotCount *= 2;
	return slotCount;
}

size_t alignUp(size_t value, size_t alignment)
{
	return (value + alignment - 1) & ~(alignment - 1);
}

} // namespace

// #pragma mark - ValueStore

ValueStore::ValueStore()
    : fCurrent(fInline), fUsed(0), fCapacity(sizeof(fInline)), fTotal(sizeof(fInline))
{
}

char* ValueStore::Allocate(size_t size, size_t alignment)
{
	size_t offset = alignUp(fUsed, alignment);
	if (offset > fCapacity || size > fCapacity - offset) {
		// Grow geometrically, but a field of one value gets a chunk of just
		// its size: messages with many one-string fields are common.
		_NewChunk(std::max(size, std::min(fTotal, kMaxChunkGrowth)));
		offset = 0;
	}
	fUsed = offset + size;
	return fCurrent + offset;
}

void ValueStore::Reserve(size_t bytes)
{
	size_t offset = alignUp(fUsed, 16);
	if (bytes == 0 || (offset <= fCapacity && bytes <= fCapacity - offset))
		return;
	_NewChunk(bytes);
}

void ValueStore::Clear()
{
	fChunks.clear();
	fCurrent = fInline;
	fUsed = 0;
	fCapacity = sizeof(fInline);
	fTotal = sizeof(fInline);
}

void ValueStore::_NewChunk(size_t capacity)
{
	fChunks.emplace_back(new char[capacity]);
	fCurrent = fChunks.back().get();
	fUsed = 0;
	fCapacity = capacity;
	fTotal += capacity;
}

// #pragma mark - MessageField

MessageField::MessageField(std::string_view name, uint32 hash, type_code type, bool fixedSize)
    : fName(name), fHash(hash), fType(type), fFixedSize(fixedSize), fCount(0), fFirst{NULL, 0, 0},
      fLive(0), fWasted(0)
{
}

MessageField::MessageField(const MessageField& other)
    : fName(other.fName), fHash(other.fHash), fType(other.fType), fFixedSize(other.fFixedSize),
      fCount(0), fFirst{NULL, 0, 0}, fLive(0), fWasted(0)
{
	size_t bytes = 0;
	for (int32 i = 0; i < other.fCount; i++)
		bytes = alignUp(bytes, _Alignment(other.ValueAt(i).size)) + other.ValueAt(i).size;
	ReserveValues(other.fCount, bytes);
	for (int32 i = 0; i < other.fCount; i++)
		Append(other.ValueAt(i).data, other.ValueAt(i).size);
}

void MessageField::SetName(std::string_view name, uint32 hash)
{
	fName.assign(name.data(), name.size());
	fHash = hash;
}

status_t MessageField::Append(const void* data, size_t size)
{
	if (fFixedSize && fCount > 0 && size != fFirst.size)
		return B_BAD_VALUE;
	if (size > UINT32_MAX)
		return B_NO_MEMORY;
	char* target = fStore.Allocate(size, _Alignment(size));
	memcpy(target, data, size);
	FieldValue value{target, (uint32)size, (uint32)size};
	if (fCount == 0)
		fFirst = value;
	else
		fMore.push_back(value);
	fCount++;
	fLive += size;
	return B_OK;
}

status_t MessageField::ReplaceAt(int32 index, const void* data, size_t size)
{
	FieldValue& value = _ValueAt(index);
	if (fFixedSize && size != value.size)
		return B_BAD_VALUE;
	if (size > UINT32_MAX)
		return B_NO_MEMORY;
	if (size <= value.capacity) {
		// The new bytes may come from this very value.
		memmove(value.data, data, size);
		value.size = (uint32)size;
		return B_OK;
	}
	// The old bytes stay where they are until the copy is done, so `data`
	// may point into this field.
	char* target = fStore.Allocate(size, _Alignment(size));
	memcpy(target, data, size);
	fWasted += value.capacity;
	fLive = fLive - value.capacity + size;
	value = FieldValue{target, (uint32)size, (uint32)size};
	_CompactIfWasteful();
	return B_OK;
}

void MessageField::RemoveAt(int32 index)
{
	const FieldValue& value = ValueAt(index);
	fWasted += value.capacity;
	fLive -= value.capacity;
	if (index > 0) {
		fMore.erase(fMore.begin() + (index - 1));
	} else if (!fMore.empty()) {
		fFirst = fMore.front();
		fMore.erase(fMore.begin());
	}
	fCount--;
	_CompactIfWasteful();
}

void MessageField::ReserveValues(int32 count, size_t bytes)
{
	if (count > 0 && fCount + count > 1)
		fMore.reserve(fCount + count - 1);
	fStore.Reserve(bytes);
}

size_t MessageField::_Alignment(size_t size) const
{
	// A type's alignment divides its size, so the lowest set bit of the size
	// is enough for a fixed-size field and packs its values without gaps.
	if (!fFixedSize)
		return 8;
	return std::min<size_t>(size & (~size + 1), 16);
}

void MessageField::_CompactIfWasteful()
{
	if (fWasted <= kCompactSlack || fWasted <= fLive)
		return;

	std::vector<char> saved;
	saved.reserve(fLive);
	size_t bytes = 0;
	for (int32 i = 0; i < fCount; i++) {
		const FieldValue& value = ValueAt(i);
		saved.insert(saved.end(), value.data, value.data + value.size);
		bytes = alignUp(bytes, _Alignment(value.size)) + value.size;
	}

	fStore.Clear();
	fStore.Reserve(bytes);
	const char* source = saved.data();
	fLive = 0;
	for (int32 i = 0; i < fCount; i++) {
		FieldValue& value = _ValueAt(i);
		value.data = fStore.Allocate(value.size, _Alignment(value.size));
		memcpy(value.data, source, value.size);
		value.capacity = value.size;
		source += value.size;
		fLive += value.size;
	}
	fWasted = 0;
}

// #pragma mark - MessageFields

MessageFields::MessageFields() {}

MessageFields::MessageFields(const MessageFields& other)
    : fSlots(other.fSlots), fTypes(other.fTypes)
{
	fFields.reserve(other.fFields.size());
	for (const std::unique_ptr<MessageField>& field : other.fFields)
		fFields.emplace_back(new MessageField(*field));
}

uint32 MessageFields::HashName(std::string_view name)
{
	size_t hash = std::hash<std::string_view>()(name);
	return (uint32)(hash ^ (hash >> 32));
}

int32 MessageFields::IndexOf(std::string_view name, uint32 hash) const
{
	if (!_IsIndexed()) {
		for (size_t i = 0; i < fFields.size(); i++) {
			if (fFields[i]->Hash() == hash && fFields[i]->Name() == name)
				return (int32)i;
		}
		return -1;
	}

	size_t mask = fSlots.size() - 1;
	for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
		const Slot& entry = fSlots[slot];
		if (entry.position == kEmptySlot)
			return -1;
		if (entry.hash == hash && fFields[entry.position]->Name() == name)
			return entry.position;
	}
}

MessageField* MessageFields::Find(std::string_view name) const
{
	int32 index = IndexOf(name);
	return index >= 0 ? fFields[index].get() : NULL;
}

MessageField* MessageFields::Add(std::string_view name, uint32 hash, type_code type, bool fixedSize)
{
	fFields.emplace_back(new MessageField(name, hash, type, fixedSize));
	int32 position = (int32)fFields.size() - 1;

	if (!_IsIndexed()) {
		if (fFields.size() > (size_t)kLinearLimit)
			_BuildIndex(fFields.size());
		return fFields.back().get();
	}

	if (fFields.size() * 2 > fSlots.size())
		_Rehash(fSlots.size() * 2);
	_InsertSlot(hash, position);
	_AddPosition(type, position);
	return fFields.back().get();
}

void MessageFields::RemoveAt(int32 index)
{
	if (_IsIndexed()) {
		_EraseSlot(_SlotOf(index));
		for (Slot& entry : fSlots) {
			if (entry.position > index)
				entry.position--;
		}

		type_code type = fFields[index]->Type();
		for (TypePositions& entry : fTypes) {
			std::vector<int32>& positions = entry.positions;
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

	fFields.erase(fFields.begin() + index);
	if (fFields.empty())
		Clear();
}

void MessageFields::Rename(int32 index, std::string_view name)
{
	uint32 hash = HashName(name);
	if (_IsIndexed())
		_EraseSlot(_SlotOf(index));
	fFields[index]->SetName(name, hash);
	if (_IsIndexed())
		_InsertSlot(hash, index);
}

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
	fFields.clear();
	fSlots.clear();
	fTypes.clear();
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
	for (const std::unique_ptr<MessageField>& field : fFields) {
		if (field->Type() == type)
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
		return list->positions[n];
	}
	for (size_t i = 0; i < fFields.size(); i++) {
		if (fFields[i]->Type() == type && n-- == 0)
			return (int32)i;
	}
	return -1;
}

void MessageFields::_BuildIndex(size_t expectedCount)
{
	fSlots.assign(slotCountFor(expectedCount), Slot{0, kEmptySlot});
	fTypes.clear();
	for (size_t i = 0; i < fFields.size(); i++) {
		_InsertSlot(fFields[i]->Hash(), (int32)i);
		_AddPosition(fFields[i]->Type(), (int32)i);
	}
}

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

size_t MessageFields::_SlotOf(int32 position) const
{
	size_t mask = fSlots.size() - 1;
	size_t slot = fFields[position]->Hash() & mask;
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
