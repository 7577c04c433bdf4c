#pragma once

// Internal: the field store behind BMessage. Not part of the public API.

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace BPrivate {

// The type's place in the flattened form's table of common types, 0 for
// none (MessageFlattening.cpp).
uint8 TypeIndexOf(type_code type);

// The bytes of a message's names and values. They are carved out of chunks
// that are never moved or freed until the arena is cleared, so a pointer
// handed out by FindData stays valid however many values are added after
// it. The first chunk lives inside the arena: a small message needs no
// allocation for its bytes.
class Arena
{
public:
	Arena();
	~Arena();
	Arena(const Arena&) = delete;
	Arena& operator=(const Arena&) = delete;

	// `alignment` is a power of two, at most 16.
	char* Allocate(size_t size, size_t alignment)
	{
		size_t offset = (fUsed + alignment - 1) & ~(alignment - 1);
		if (offset > fCapacity || size > fCapacity - offset)
			return _AllocateInNewChunk(size);
		fUsed = offset + size;
		return fCurrent + offset;
	}
	// Makes room for `bytes` more bytes, so that they need no further chunk.
	void Reserve(size_t bytes);
	void Clear();

private:
	struct Chunk
	{
		Chunk* next;
		size_t capacity;
	};

	void _NewChunk(size_t capacity);
	char* _AllocateInNewChunk(size_t size);

	char* fCurrent;
	size_t fUsed;
	size_t fCapacity;
	size_t fTotal;
	Chunk* fChunks;
	alignas(16) char fInline[512];
};

struct FieldValue
{
	char* data;
	uint32 size;
	// Bytes reserved at `data`: a replacement that fits is written in place.
	uint32 capacity;
};

// A name as looked up: its length and first eight bytes (zero-padded),
// which tell most names apart without a call.
struct NameKey
{
	const char* data;
	size_t length;
	uint64 prefix;

	explicit NameKey(std::string_view name) : data(name.data()), length(name.size()), prefix(0)
	{
		size_t head = length < 8 ? length : 8;
		for (size_t i = 0; i < head; i++)
			prefix |= (uint64)(uint8)data[i] << (8 * i);
	}
	NameKey(const char* name, size_t nameLength, uint64 namePrefix)
	    : data(name), length(nameLength), prefix(namePrefix)
	{
	}
	// One pass over a NUL-terminated name.
	explicit NameKey(const char* name) : data(name), length(0), prefix(0)
	{
		while (length < 8 && name[length] != '\0') {
			prefix |= (uint64)(uint8)name[length] << (8 * length);
			length++;
		}
		if (length == 8)
			length += strlen(name + 8);
	}
	std::string_view View() const { return std::string_view(data, length); }
	// One bit of 64 for a filter of the names a message holds.
	uint64 Bit() const { return uint64(1) << (((prefix + length) * 0x9E3779B97F4A7C15ull) >> 58); }
};

// memcpy without a call for the small sizes most values and names have.
inline void CopyBytes(void* to, const void* from, size_t size)
{
	char* target = static_cast<char*>(to);
	const char* source = static_cast<const char*>(from);
	if (size <= 16) {
		if (size >= 8) {
			uint64 head;
			uint64 tail;
			memcpy(&head, source, 8);
			memcpy(&tail, source + size - 8, 8);
			memcpy(target, &head, 8);
			memcpy(target + size - 8, &tail, 8);
		} else if (size >= 4) {
			uint32 head;
			uint32 tail;
			memcpy(&head, source, 4);
			memcpy(&tail, source + size - 4, 4);
			memcpy(target, &head, 4);
			memcpy(target + size - 4, &tail, 4);
		} else {
			for (size_t i = 0; i < size; i++)
				target[i] = source[i];
		}
		return;
	}
	memcpy(target, source, size);
}

class MessageField
{
public:
	// NUL-terminated.
	const char* Name() const { return fName; }
	std::string_view NameView() const { return std::string_view(fName, fNameLength); }
	uint32 NameLength() const { return fNameLength; }
	type_code Type() const { return fType; }
	bool IsFixedSize() const { return fFixedSize; }
	uint8 TypeIndex() const { return fTypeIndex; }

	int32 CountValues() const { return fCount; }
	const FieldValue& ValueAt(int32 index) const
	{
		return index == 0 ? fFirst : (*fMore)[index - 1];
	}

private:
	friend class MessageFields;

	FieldValue& _ValueAt(int32 index) { return index == 0 ? fFirst : (*fMore)[index - 1]; }
	std::vector<FieldValue>& _More()
	{
		if (fMore == NULL)
			fMore.reset(new std::vector<FieldValue>);
		return *fMore;
	}
	// A type's alignment divides its size, so the lowest set bit of the size
	// is enough for a fixed-size field and packs its values without gaps.
	// Strings and nested messages are read byte by byte.
	size_t _Alignment(size_t size) const { return AlignmentFor(fType, fFixedSize, size); }

public:
	static size_t AlignmentFor(type_code type, bool fixedSize, size_t size)
	{
		if (!fixedSize)
			return type == B_STRING_TYPE || type == B_MESSAGE_TYPE ? 1 : 8;
		size_t lowest = size & (~size + 1);
		return lowest < 16 ? lowest : 16;
	}

private:
	const char* fName;
	// The name's first eight bytes, zero-padded: most names differ there.
	uint64 fPrefix;
	uint32 fNameLength;
	type_code fType;
	bool fFixedSize;
	uint8 fTypeIndex;
	int32 fCount;
	// Most fields hold one value: it lives here rather than in a list, and
	// the list is made for the second.
	FieldValue fFirst;
	std::unique_ptr<std::vector<FieldValue>> fMore;
};

// Fields in first-added order, their names and values in one arena. Small
// messages are searched linearly; past a few fields a hash table over the
// names and a per-type position list take over, so lookups and
// GetInfo(type, index) stay flat at any size.
class MessageFields
{
public:
	MessageFields();
	// A compact deep copy.
	MessageFields(const MessageFields& other);
	MessageFields& operator=(const MessageFields&) = delete;

	// An empty store: one that a message on this thread gave back, cleared,
	// or a new one. Most messages live briefly; this saves the allocations
	// of a store and its first fields.
	static MessageFields* Create();
	// Keeps `fields` for Create(), or deletes it; NULL is allowed.
	static void Dispose(MessageFields* fields);

	int32 CountFields() const { return (int32)fFields.size(); }
	MessageField* FieldAt(int32 index) { return &fFields[index]; }
	const MessageField* FieldAt(int32 index) const { return &fFields[index]; }
	// -1 when there is no field of that name.
	int32 IndexOf(const NameKey& key) const
	{
		if (_IsIndexed())
			return _IndexedIndexOf(key);
		// Most lookups of a missing name, as every add of a new one, end
		// here.
		if ((fNameBits & key.Bit()) == 0)
			return -1;
		const MessageField* field = fFields.data();
		for (size_t i = 0; i < fFields.size(); i++, field++) {
			if (field->fPrefix == key.prefix && field->fNameLength == key.length &&
			    (key.length <= 8 || memcmp(field->fName + 8, key.data + 8, key.length - 8) == 0))
				return (int32)i;
		}
		return -1;
	}
	int32 IndexOf(std::string_view name) const { return IndexOf(NameKey(name)); }
	// The same for a NUL-terminated name, as the find calls look up: no key
	// to compute, and fields are mostly looked up in the order they were
	// added, so the scan starts after the last one found.
	int32 IndexOfName(const char* name) const
	{
		if (_IsIndexed())
			return _IndexedIndexOf(NameKey(name));
		int32 count = (int32)fFields.size();
		const MessageField* fields = fFields.data();
		uint8 first = (uint8)name[0];
		int32 i = fLastFound.load(std::memory_order_relaxed) + 1;
		for (int32 n = 0; n < count; n++, i++) {
			if (i >= count)
				i = 0;
			const MessageField& field = fields[i];
			if ((uint8)field.fPrefix == first && strcmp(field.fName, name) == 0) {
				fLastFound.store(i, std::memory_order_relaxed);
				return i;
			}
		}
		return -1;
	}
	const MessageField* Find(const NameKey& key) const
	{
		int32 index = IndexOf(key);
		return index >= 0 ? &fFields[index] : NULL;
	}
	MessageField* Find(const NameKey& key)
	{
		int32 index = IndexOf(key);
		return index >= 0 ? &fFields[index] : NULL;
	}
	const MessageField* Find(std::string_view name) const { return Find(NameKey(name)); }
	MessageField* Find(std::string_view name) { return Find(NameKey(name)); }
	const MessageField* Find(const char* name) const { return Find(NameKey(name)); }
	MessageField* Find(const char* name) { return Find(NameKey(name)); }

	// The name must not be in use. A field pointer stays valid until the
	// next Add, RemoveAt or Clear.
	MessageField* Add(const NameKey& key, type_code type, bool fixedSize);
	// Add and AppendSpace in one: a new field and room for its first value,
	// for the caller to fill.
	char* AddWithSpace(const NameKey& key, type_code type, uint8 typeIndex, bool fixedSize,
	                   size_t size)
	{
		size_t count = fFields.size();
		if (count >= (size_t)kLinearLimit || count == fFields.capacity() || _IsIndexed() ||
		    size > UINT32_MAX)
			return _AddWithSpaceSlow(key, type, fixedSize, size);
		fBodySize.store(kUnknownSize, std::memory_order_relaxed);
		// Both allocations before the field, so a failing one leaves none.
		char* name = fArena.Allocate(key.length + 1, 1);
		char* value = fArena.Allocate(size, MessageField::AlignmentFor(type, fixedSize, size));
		CopyBytes(name, key.data, key.length);
		name[key.length] = '\0';
		fFields.emplace_back();
		MessageField& field = fFields.back();
		field.fName = name;
		field.fPrefix = key.prefix;
		field.fNameLength = (uint32)key.length;
		field.fType = type;
		field.fFixedSize = fixedSize;
		field.fTypeIndex = typeIndex;
		field.fCount = 1;
		field.fFirst = FieldValue{value, (uint32)size, (uint32)size};
		fNameBits |= key.Bit();
		fLive += key.length + 1 + size;
		return value;
	}
	void RemoveAt(int32 index);
	// The new name must not be in use.
	void Rename(int32 index, std::string_view name);
	// Room for this many fields in all, the name table included.
	void Reserve(int32 fieldCount);
	// Room for this many bytes of names and values.
	void ReserveBytes(size_t bytes) { fArena.Reserve(bytes); }
	void Clear();

	// Size rules only (a fixed-size field takes values of its first value's
	// size); the caller checks the bytes themselves.
	status_t Append(MessageField* field, const void* data, size_t size);
	// Room for one more value of `size` bytes, for the caller to fill; NULL
	// when the size rules refuse it.
	char* AppendSpace(MessageField* field, size_t size)
	{
		fBodySize.store(kUnknownSize, std::memory_order_relaxed);
		if (field->fCount != 0 || size > UINT32_MAX)
			return _AppendSpaceSlow(field, size);
		char* target = fArena.Allocate(size, field->_Alignment(size));
		field->fFirst = FieldValue{target, (uint32)size, (uint32)size};
		field->fCount = 1;
		fLive += size;
		return target;
	}
	status_t ReplaceAt(MessageField* field, int32 index, const void* data, size_t size);
	void RemoveValueAt(MessageField* field, int32 index);
	void ReserveValues(MessageField* field, int32 count, size_t bytes);

	// B_ANY_TYPE counts every field.
	int32 CountOfType(type_code type) const;
	// Position of the n-th field of `type` in first-added order, or -1.
	int32 IndexOfNthOfType(type_code type, int32 n) const;

	// At least the levels of messages nested in this one (0 for none); a
	// removal leaves it as it was, so it may be more.
	int32 NestingBound() const { return fNestingBound; }
	void NoteNesting(int32 levels)
	{
		if (levels > fNestingBound)
			fNestingBound = levels;
	}

	static uint32 HashName(std::string_view name);
	static const size_t kUnknownSize = ~(size_t)0;
	// The bytes the fields take in the flattened form, kept by the
	// flattening code: every change here makes it unknown, and the callers
	// that know what a change adds set it again.
	// Atomic: threads may flatten one const message side by side.
	size_t CachedBodySize() const { return fBodySize.load(std::memory_order_relaxed); }
	void SetCachedBodySize(size_t size) const { fBodySize.store(size, std::memory_order_relaxed); }

private:
	// The hash is kept beside the position, so probing and rehashing need
	// not visit the fields.
	struct Slot
	{
		uint32 hash;
		int32 position;
	};
	struct TypePositions
	{
		type_code type;
		std::vector<int32> positions;
	};

	// Up to this many fields a linear scan beats hashing.
	static const int32 kLinearLimit = 16;

	bool _IsIndexed() const { return !fSlots.empty(); }
	char* _AddWithSpaceSlow(const NameKey& key, type_code type, bool fixedSize, size_t size);
	int32 _IndexedIndexOf(const NameKey& key) const;
	void _BuildIndex(size_t expectedCount);
	void _Rehash(size_t slotCount);
	void _InsertSlot(uint32 hash, int32 position);
	size_t _SlotOf(int32 position) const;
	void _EraseSlot(size_t slot);
	void _AddPosition(type_code type, int32 position);
	const TypePositions* _PositionsOf(type_code type) const;
	const char* _CopyName(const char* name, size_t length);
	char* _AppendSpaceSlow(MessageField* field, size_t size);
	void _Waste(size_t bytes);
	void _CompactIfWasteful();

	std::vector<MessageField> fFields;
	// Open addressing with linear probing; a free slot has position -1.
	// Empty while the message is small.
	std::vector<Slot> fSlots;
	std::vector<TypePositions> fTypes;
	int32 fNestingBound;
	// NameKey::Bit() of every name added since the last Clear().
	uint64 fNameBits;
	// Replaced and removed values and names leave holes in the arena; it is
	// compacted once the holes outweigh what is live.
	size_t fLive;
	size_t fWasted;
	mutable std::atomic<size_t> fBodySize;
	// Where IndexOfName() found a name last; only a hint.
	mutable std::atomic<int32> fLastFound;
	Arena fArena;
};

struct FieldsDisposer
{
	void operator()(MessageFields* fields) const { MessageFields::Dispose(fields); }
};
typedef std::unique_ptr<MessageFields, FieldsDisposer> FieldsPointer;

} // namespace BPrivate
