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

MessageField::MessageField(std::string_view name, size_t hash, type_code type, bool fixedSize)
    : fName(name), fHash(hash), fType(type), fFixedSize(fixedSize), fLive(0), fWasted(0)
{
}

MessageField::MessageField(const MessageField& other)
    : fName(other.fName), fHash(other.fHash), fType(other.fType), fFixedSize(other.fFixedSize),
      fLive(0), fWasted(0)
{
	size_t bytes = 0;
	for (const FieldValue& value : other.fValues)
		bytes = alignUp(bytes, _Alignment(value.size)) + value.size;
	ReserveValues(other.CountValues(), bytes);
	for (const FieldValue& value : other.fValues)
		Append(value.data, value.size);
}

void MessageField::SetName(std::string_view name, size_t hash)
{
	fName.assign(name.data(), name.size());
	fHash = hash;
}

status_t MessageField::Append(const void* data, size_t size)
{
	if (fFixedSize && !fValues.empty() && size != fValues[0].size)
		return B_BAD_VALUE;
	if (size > UINT32_MAX)
		return B_NO_MEMORY;
	fValues.reserve(fValues.size() + 1);
	char* target = fStore.Allocate(size, _Alignment(size));
	memcpy(target, data, size);
	fValues.push_back(FieldValue{target, (uint32)size, (uint32)size});
	fLive += size;
	return B_OK;
}

status_t MessageField::ReplaceAt(int32 index, const void* data, size_t size)
{
	FieldValue& value = fValues[index];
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
	fWasted += fValues[index].capacity;
	fLive -= fValues[index].capacity;
	fValues.erase(fValues.begin() + index);
	_CompactIfWasteful();
}

void MessageField::ReserveValues(int32 count, size_t bytes)
{
	fValues.reserve(fValues.size() + count);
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
	for (const FieldValue& value : fValues) {
		saved.insert(saved.end(), value.data, value.data + value.size);
		bytes = alignUp(bytes, _Alignment(value.size)) + value.size;
	}

	fStore.Clear();
	fStore.Reserve(bytes);
	const char* source = saved.data();
	fLive = 0;
	for (FieldValue& value : fValues) {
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

size_t MessageFields::HashName(std::string_view name)
{
	return std::hash<std::string_view>()(name);
}

int32 MessageFields::IndexOf(std::string_view name) const
{
	if (!_IsIndexed()) {
		for (size_t i = 0; i < fFields.size(); i++) {
			if (fFields[i]->Name() == name)
				return (int32)i;
		}
		return -1;
	}

	size_t hash = HashName(name);
	size_t mask = fSlots.size() - 1;
	for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
		int32 position = fSlots[slot];
		if (position == kEmptySlot)
			return -1;
		const MessageField* field = fFields[position].get();
		if (field->Hash() == hash && field->Name() == name)
			return position;
	}
}

MessageField* MessageFields::Find(std::string_view name) const
{
	int32 index = IndexOf(name);
	return index >= 0 ? fFields[index].get() : NULL;
}

MessageField* MessageFields::Add(std::string_view name, type_code type, bool fixedSize)
{
	fFields.emplace_back(new MessageField(name, HashName(name), type, fixedSize));
	int32 position = (int32)fFields.size() - 1;

	if (!_IsIndexed()) {
		if (fFields.size() > (size_t)kLinearLimit)
			_BuildIndex();
		return fFields.back().get();
	}

	if (fFields.size() * 2 > fSlots.size())
		_Rehash(fSlots.size() * 2);
	else
		_InsertSlot(position);

	auto list = std::find_if(fTypes.begin(), fTypes.end(),
	                         [type](const TypePositions& entry) { return entry.type == type; });
	if (list == fTypes.end())
		fTypes.push_back(TypePositions{type, {position}});
	else
		list->positions.push_back(position);
	return fFields.back().get();
}

void MessageFields::RemoveAt(int32 index)
{
	if (_IsIndexed()) {
		_EraseSlot(_SlotOf(index));
		for (int32& position : fSlots) {
			if (position > index)
				position--;
		}

		type_code type = fFields[index]->Type();
		for (size_t i = 0; i < fTypes.size(); i++) {
			std::vector<int32>& positions = fTypes[i].positions;
			if (fTypes[i].type == type)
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
	if (!_IsIndexed()) {
		fFields[index]->SetName(name, HashName(name));
		return;
	}
	_EraseSlot(_SlotOf(index));
	fFields[index]->SetName(name, HashName(name));
	_InsertSlot(index);
}

void MessageFields::Reserve(int32 fieldCount)
{
	fFields.reserve(fieldCount);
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

void MessageFields::_BuildIndex()
{
	size_t slotCount = 16;
	while (slotCount < fFields.size() * 2)
		slotCount *= 2;
	_Rehash(slotCount);

	fTypes.clear();
	for (size_t i = 0; i < fFields.size(); i++) {
		type_code type = fFields[i]->Type();
		auto list = std::find_if(fTypes.begin(), fTypes.end(),
		                         [type](const TypePositions& entry) { return entry.type == type; });
		if (list == fTypes.end())
			fTypes.push_back(TypePositions{type, {(int32)i}});
		else
			list->positions.push_back((int32)i);
	}
}

void MessageFields::_Rehash(size_t slotCount)
{
	fSlots.assign(slotCount, kEmptySlot);
	for (size_t i = 0; i < fFields.size(); i++)
		_InsertSlot((int32)i);
}

void MessageFields::_InsertSlot(int32 position)
{
	size_t mask = fSlots.size() - 1;
	size_t slot = fFields[position]->Hash() & mask;
	while (fSlots[slot] != kEmptySlot)
		slot = (slot + 1) & mask;
	fSlots[slot] = position;
}

size_t MessageFields::_SlotOf(int32 position) const
{
	size_t mask = fSlots.size() - 1;
	size_t slot = fFields[position]->Hash() & mask;
	while (fSlots[slot] != position)
		slot = (slot + 1) & mask;
	return slot;
}

void MessageFields::_EraseSlot(size_t slot)
{
	// Backward-shift deletion keeps every probe chain unbroken without
	// tombstones.
	size_t mask = fSlots.size() - 1;
	fSlots[slot] = kEmptySlot;
	for (size_t next = (slot + 1) & mask; fSlots[next] != kEmptySlot; next = (next + 1) & mask) {
		size_t home = fFields[fSlots[next]]->Hash() & mask;
		// Leave the entry if its home lies cyclically in (slot, next].
		bool stays = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
		if (stays)
			continue;
		fSlots[slot] = fSlots[next];
		fSlots[next] = kEmptySlot;
		slot = next;
	}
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
