#pragma once

// Internal: the field store behind BMessage. Not part of the public API.

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

// The bytes of one field's values. Values are carved out of chunks that are
// never moved or freed while the store lives, so a pointer handed out by
// FindData stays valid however many values are added after it.
class ValueStore
{
public:
	ValueStore();
	ValueStore(const ValueStore&) = delete;
	ValueStore& operator=(const ValueStore&) = delete;

	// `alignment` is a power of two, at most 16.
	char* Allocate(size_t size, size_t alignment);
	// Makes room for `bytes` more bytes, laid out from a 16-byte boundary, so
	// that they need no further chunk.
	void Reserve(size_t bytes);
	void Clear();

private:
	void _NewChunk(size_t capacity);

	alignas(16) char fInline[32];
	char* fCurrent;
	size_t fUsed;
	size_t fCapacity;
	size_t fTotal;
	std::vector<std::unique_ptr<char[]>> fChunks;
};

struct FieldValue
{
	char* data;
	uint32 size;
	// Bytes reserved at `data`: a replacement that fits is written in place.
	uint32 capacity;
};

class MessageField
{
public:
	MessageField(std::string_view name, uint32 hash, type_code type, bool fixedSize);
	// A compact deep copy.
	MessageField(const MessageField& other);
	MessageField& operator=(const MessageField&) = delete;

	const std::string& Name() const { return fName; }
	uint32 Hash() const { return fHash; }
	void SetName(std::string_view name, uint32 hash);
	type_code Type() const { return fType; }
	bool IsFixedSize() const { return fFixedSize; }

	int32 CountValues() const { return fCount; }
	const FieldValue& ValueAt(int32 index) const { return index == 0 ? fFirst : fMore[index - 1]; }

	// Size rules only (a fixed-size field takes values of its first value's
	// size); the caller checks the bytes themselves.
	status_t Append(const void* data, size_t size);
	status_t ReplaceAt(int32 index, const void* data, size_t size);
	void RemoveAt(int32 index);
	void ReserveValues(int32 count, size_t bytes);

private:
	FieldValue& _ValueAt(int32 index) { return index == 0 ? fFirst : fMore[index - 1]; }
	size_t _Alignment(size_t size) const;
	void _CompactIfWasteful();

	std::string fName;
	uint32 fHash;
	type_code fType;
	bool fFixedSize;
	int32 fCount;
	// Most fields hold one value: it lives here rather than in an allocation
	// of its own.
	FieldValue fFirst;
	std::vector<FieldValue> fMore;
	ValueStore fStore;
	// Replaced and removed values leave holes; a field compacts once the
	// holes outweigh what is live.
	size_t fLive;
	size_t fWasted;
};

// Fields in first-added order. Small messages are searched linearly; past a
// few fields a hash table over the names and a per-type position list take
// over, so lookups and GetInfo(type, index) stay flat at any size.
class MessageFields
{
public:
	MessageFields();
	MessageFields(const MessageFields& other);
	MessageFields& operator=(const MessageFields&) = delete;

	int32 CountFields() const { return (int32)fFields.size(); }
	MessageField* FieldAt(int32 index) const { return fFields[index].get(); }
	// -1 when there is no field of that name; `hash` is its HashName().
	int32 IndexOf(std::string_view name, uint32 hash) const;
	int32 IndexOf(std::string_view name) const { return IndexOf(name, HashName(name)); }
	MessageField* Find(std::string_view name) const;

	// The name must not be in use.
	MessageField* Add(std::string_view name, uint32 hash, type_code type, bool fixedSize);
	void RemoveAt(int32 index);
	// The new name must not be in use.
	void Rename(int32 index, std::string_view name);
	// Room for this many fields in all, the name table included.
	void Reserve(int32 fieldCount);
	void Clear();

	// B_ANY_TYPE counts every field.
	int32 CountOfType(type_code type) const;
	// Position of the n-th field of `type` in first-added order, or -1.
	int32 IndexOfNthOfType(type_code type, int32 n) const;

	static uint32 HashName(std::string_view name);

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

	bool _IsIndexed() const { return !fSlots.empty(); }
	void _BuildIndex(size_t expectedCount);
	void _Rehash(size_t slotCount);
	void _InsertSlot(uint32 hash, int32 position);
	size_t _SlotOf(int32 position) const;
	void _EraseSlot(size_t slot);
	void _AddPosition(type_code type, int32 position);
	const TypePositions* _PositionsOf(type_code type) const;

	std::vector<std::unique_ptr<MessageField>> fFields;
	// Open addressing with linear probing; a free slot has position -1.
	// Empty while the message is small.
	std::vector<Slot> fSlots;
	std::vector<TypePositions> fTypes;
};

} // namespace BPrivate
