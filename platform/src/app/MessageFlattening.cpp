/*
 * The flattened forms of a BMessage. All integers are little-endian and
 * nothing is padded or aligned. Flatten writes version 2; Unflatten reads
 * both, and a nested message may be of either.
 *
 * Version 2, compact. "v" is an unsigned varint: 7 bits a byte, low bits
 * first, the top bit set on every byte but the last.
 *
 *   header
 *        4  magic "LMSG"
 *        1  format version, 2
 *        v  total size in bytes, header included
 *        4  what
 *        v  field count
 *   then each field, in first-added order
 *        1  kind: bits 0-4 the type, by its index in kTypeTable (0: the
 *           type code follows); bit 5 set for a fixed-size field; bit 6 set
 *           for a field of one value; bit 7 zero
 *       (4  type code, when the index is 0)
 *        v  name length in bytes, at least 1
 *        n  name, no NUL inside and none after it
 *       (v  value count, at least 2, when bit 6 is clear)
 *     fixed-size field:
 *        of an integer type: each value as a varint, signed ones zigzagged
 *        of another type of the table: the values back to back
 *        of any other type: v size of every value (at least 1), the values
 *     other fields, for each value:
 *        v  value size; the value. A string is stored without its closing
 *           NUL (so its size may be 0), any other value has at least 1 byte.
 *
 * Version 1, as written before, still read:
 *
 *   header, 20 bytes
 *     0  4  magic "LMSG"
 *     4  4  format version, 1
 *     8  4  total size in bytes, header included
 *    12  4  what
 *    16  4  field count
 *   then each field, in first-added order
 *        4  type code
 *        4  flags: bit 0 set for a fixed-size field, other bits zero
 *        4  name length in bytes, its closing NUL included (at least 2)
 *        n  name, NUL-terminated, no NUL inside
 *        4  value count, at least 1
 *     fixed-size field:
 *        4  size of every value (at least 1)
 *        .  the values, back to back
 *     other fields, for each value:
 *        4  value size (at least 1)
 *        .  the value
 *
 * Values are stored as they lie in memory except where said above: numbers
 * in the host's byte order, which is little-endian on every platform this
 * builds for (checked below); a point is two floats, a rectangle four (left,
 * top, right, bottom), a pointer its raw value, a messenger its looper and
 * handler tokens (two int32), a string its bytes and closing NUL, a message
 * its flattened form.
 *
 * Reading trusts nothing: every count and length is checked against the
 * bytes that remain before anything is reserved, so memory use is bounded
 * by the input. The total size must equal the bytes the fields occupy (a
 * sized buffer may hold more after the message; those bytes are not read),
 * names in one message are unique, values of the built-in types have their
 * exact sizes (a varint its type's range), strings end in NUL, nested
 * messages are checked the same way to a depth of kMaxMessageNesting. A
 * message that fails to unflatten is left empty. Only a nested message that
 * a message already holds, and so was checked when it came in, is read
 * without checking what it nests again.
 */

#include "MessageFlattening.h"

#include <DataIO.h>
#include <Message.h>

#include "MessageFields.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "flattened values are written in host order, which must be little-endian");

using BPrivate::FieldValue;
using BPrivate::MessageField;
using BPrivate::MessageFields;

namespace {

const uint8 kMagic[4] = {'L', 'M', 'S', 'G'};
const uint32 kVersion1 = 1;
const uint8 kVersion2 = 2;
const size_t kHeaderSize1 = 20;
// Magic, version, a one-byte size, what, a one-byte count.
const size_t kMinHeaderSize2 = 4 + 1 + 1 + 4 + 1;
const uint32 kFixedSizeFlag = 1;
// Type, flags, name length, a one-letter name, count, one one-byte value.
const size_t kMinFieldSize1 = 4 + 4 + 4 + 2 + 4 + 4 + 1;
const size_t kMinVariableValueSize1 = 4 + 1;
// Kind, name length, a one-letter name, an empty string's size.
const size_t kMinFieldSize2 = 4;
const uint8 kKindTypeMask = 0x1f;
const uint8 kKindFixedSize = 0x20;
const uint8 kKindOneValue = 0x40;
// A stream of unknown length is read in pieces of this size, so a header
// that lies about its size fails at the end of the stream instead of making
// us allocate what it claims.
const size_t kStreamChunk = 64 * 1024;
const size_t kReserveLimit = 2048;

// Index 0 stands for a type code written out.
const type_code kTypeTable[] = {
    0,
    B_INT8_TYPE,
    B_UINT8_TYPE,
    B_INT16_TYPE,
    B_UINT16_TYPE,
    B_INT32_TYPE,
    B_UINT32_TYPE,
    B_INT64_TYPE,
    B_UINT64_TYPE,
    B_BOOL_TYPE,
    B_FLOAT_TYPE,
    B_DOUBLE_TYPE,
    B_POINT_TYPE,
    B_RECT_TYPE,
    B_POINTER_TYPE,
    B_MESSENGER_TYPE,
    B_STRING_TYPE,
    B_MESSAGE_TYPE,
    B_RAW_TYPE,
    B_REF_TYPE,
    B_MIME_TYPE,
    B_RGB_COLOR_TYPE,
    B_TIME_TYPE,
    B_OFF_T_TYPE,
    B_SIZE_T_TYPE,
    B_SSIZE_T_TYPE,
};
const size_t kTypeTableSize = sizeof(kTypeTable) / sizeof(kTypeTable[0]);
static_assert(kTypeTableSize <= 32, "type indexes have five bits");

// A perfect hash of the table's types into 64 slots.
const uint32 kTypeHashMultiplier = 0xcd613e31u;

uint32 typeSlot(type_code type)
{
	return (type * kTypeHashMultiplier) >> 26;
}

struct TypeIndexes
{
	struct Slot
	{
		type_code type;
		uint8 index;
	};
	Slot slots[64] = {};

	TypeIndexes()
	{
		for (size_t i = 1; i < kTypeTableSize; i++)
			slots[typeSlot(kTypeTable[i])] = Slot{kTypeTable[i], (uint8)i};
	}
};

const TypeIndexes sTypeIndexes;

uint8 typeIndex(type_code type)
{
	const TypeIndexes::Slot& slot = sTypeIndexes.slots[typeSlot(type)];
	return slot.type == type ? slot.index : 0;
}

uint32 getUInt32(const uint8* bytes)
{
	return (uint32)bytes[0] | (uint32)bytes[1] << 8 | (uint32)bytes[2] << 16 |
	       (uint32)bytes[3] << 24;
}

size_t varintSize(uint64 value)
{
	size_t size = 1;
	while (value >= 0x80) {
		value >>= 7;
		size++;
	}
	return size;
}

class Reader
{
public:
	Reader(const uint8* data, size_t size) : fPosition(data), fEnd(data + size) {}

	size_t Remaining() const { return fEnd - fPosition; }
	const uint8* End() const { return fEnd; }

	bool ReadUInt32(uint32& value)
	{
		if (Remaining() < 4)
			return false;
		value = getUInt32(fPosition);
		fPosition += 4;
		return true;
	}

	bool ReadUInt8(uint8& value)
	{
		if (fPosition == fEnd)
			return false;
		value = *fPosition++;
		return true;
	}

	// At most ten bytes, no bits beyond 64, the shortest form.
	bool ReadVarint(uint64& value)
	{
		if (fPosition != fEnd && *fPosition < 0x80) {
			value = *fPosition++;
			return true;
		}
		value = 0;
		for (int shift = 0; shift < 64; shift += 7) {
			if (fPosition == fEnd)
				return false;
			uint8 byte = *fPosition++;
			if (shift == 63 && byte > 1)
				return false;
			value |= (uint64)(byte & 0x7f) << shift;
			// A last byte of 0 after others is a longer form of a shorter
			// varint; only the shortest one flattens back to itself.
			if (byte < 0x80)
				return byte != 0;
		}
		return false;
	}

	bool ReadSize(size_t& value)
	{
		uint64 wide;
		if (!ReadVarint(wide) || wide > UINT32_MAX)
			return false;
		value = (size_t)wide;
		return true;
	}

	bool ReadBytes(size_t count, const uint8*& bytes)
	{
		if (Remaining() < count)
			return false;
		bytes = fPosition;
		fPosition += count;
		return true;
	}

private:
	const uint8* fPosition;
	const uint8* fEnd;
};

// What the flattening code needs of a type of the table, in its order:
// the exact size of a value of a built-in type (0 for others), and for an
// integer that is written as a varint its width, negative when signed.
struct TypeTraits
{
	uint8 size;
	int8 width;
};

const TypeTraits kTypeTraits[] = {
    {0, 0},
    {1, 0},
    {1, 0},
    {2, -2},
    {2, 2},
    {4, -4},
    {4, 4},
    {8, -8},
    {8, 8},
    {1, 0},
    {4, 0},
    {8, 0},
    {sizeof(BPoint), 0},
    {sizeof(BRect), 0},
    {sizeof(void*), 0},
    {2 * sizeof(int32), 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
};
static_assert(sizeof(kTypeTraits) / sizeof(kTypeTraits[0]) == kTypeTableSize,
              "one entry for every type of the table");

size_t builtInSize(type_code type)
{
	return kTypeTraits[typeIndex(type)].size;
}

uint64 zigzag(int64 value)
{
	return ((uint64)value << 1) ^ (uint64)(value >> 63);
}

uint64 integerAsVarint(const char* data, int width)
{
	switch (width) {
	case -2: {
		int16 value;
		memcpy(&value, data, 2);
		return zigzag(value);
	}
	case 2: {
		uint16 value;
		memcpy(&value, data, 2);
		return value;
	}
	case -4: {
		int32 value;
		memcpy(&value, data, 4);
		return zigzag(value);
	}
	case 4: {
		uint32 value;
		memcpy(&value, data, 4);
		return value;
	}
	case -8: {
		int64 value;
		memcpy(&value, data, 8);
		return zigzag(value);
	}
	default: {
		uint64 value;
		memcpy(&value, data, 8);
		return value;
	}
	}
}

// False when the varint lies outside the type's range.
bool varintAsInteger(uint64 encoded, int width, char* data)
{
	if (width < 0) {
		int64 value = (int64)(encoded >> 1) ^ -(int64)(encoded & 1);
		switch (width) {
		case -2: {
			if (value < INT16_MIN || value > INT16_MAX)
				return false;
			int16 narrow = (int16)value;
			memcpy(data, &narrow, 2);
			return true;
		}
		case -4: {
			if (value < INT32_MIN || value > INT32_MAX)
				return false;
			int32 narrow = (int32)value;
			memcpy(data, &narrow, 4);
			return true;
		}
		default:
			memcpy(data, &value, 8);
			return true;
		}
	}
	switch (width) {
	case 2: {
		if (encoded > UINT16_MAX)
			return false;
		uint16 narrow = (uint16)encoded;
		memcpy(data, &narrow, 2);
		return true;
	}
	case 4: {
		if (encoded > UINT32_MAX)
			return false;
		uint32 narrow = (uint32)encoded;
		memcpy(data, &narrow, 4);
		return true;
	}
	default:
		memcpy(data, &encoded, 8);
		return true;
	}
}

bool hasNul(std::string_view name)
{
	if (name.size() > 16)
		return memchr(name.data(), '\0', name.size()) != NULL;
	for (char c : name) {
		if (c == '\0')
			return true;
	}
	return false;
}

uint64 loadWord(const uint8* bytes)
{
	uint64 word;
	memcpy(&word, bytes, 8);
	return word;
}

bool wordHasZero(uint64 word)
{
	return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

// The key of a name that lies in the input before `end`, eight bytes at a
// time where the input holds them; false when the name holds a NUL.
bool scanName(const uint8* name, size_t length, const uint8* end, BPrivate::NameKey& key)
{
	uint64 prefix = 0;
	bool nul = false;
	size_t i = 0;
	for (; i + 8 <= length; i += 8) {
		uint64 word = loadWord(name + i);
		if (i == 0)
			prefix = word;
		nul |= wordHasZero(word);
	}
	if (i < length) {
		size_t rest = length - i;
		uint64 word = 0;
		if ((size_t)(end - (name + i)) >= 8)
			word = loadWord(name + i);
		else
			memcpy(&word, name + i, rest);
		uint64 mask = (uint64(1) << (8 * rest)) - 1;
		if (i == 0)
			prefix = word & mask;
		// Bytes past the name count as nonzero.
		nul |= wordHasZero(word | ~mask);
	}
	key = BPrivate::NameKey(reinterpret_cast<const char*>(name), length, prefix);
	return !nul;
}

bool stripsNul(const MessageField* field)
{
	return field->Type() == B_STRING_TYPE && !field->IsFixedSize();
}

// #pragma mark - reading

// The names of a message being checked: a few are compared one by one,
// more go into a set.
class NameSet
{
public:
	explicit NameSet(size_t expected) : fCount(0), fBits(0), fExpected(expected) {}

	// False if the name was there already.
	[[gnu::always_inline]] bool Insert(const BPrivate::NameKey& key)
	{
		if (fCount < kListed) {
			uint64 bit = key.Bit();
			bool maybe = (fBits & bit) != 0;
			fBits |= bit;
			for (size_t i = 0; maybe && i < fCount; i++) {
				const Entry& entry = fListed[i];
				if (entry.prefix == key.prefix && entry.length == key.length &&
				    (key.length <= 8 || memcmp(entry.data + 8, key.data + 8, key.length - 8) == 0))
					return false;
			}
			fListed[fCount++] = Entry{key.data, key.length, key.prefix};
			return true;
		}
		if (fSet == NULL) {
			// Made only past the listed names: most messages have fewer.
			fSet.reset(new std::unordered_set<std::string_view>);
			fSet->reserve(fExpected);
			for (const Entry& entry : fListed)
				fSet->insert(std::string_view(entry.data, entry.length));
		}
		return fSet->insert(key.View()).second;
	}

private:
	struct Entry
	{
		const char* data;
		size_t length;
		uint64 prefix;
	};
	static const size_t kListed = 16;
	// Only the first fCount are set.
	Entry fListed[kListed];
	size_t fCount;
	uint64 fBits;
	size_t fExpected;
	std::unique_ptr<std::unordered_set<std::string_view>> fSet;
};

// How a message is read: `out` NULL only checks it (`seen` then catches
// repeated names); `trusted` skips what was checked before it was stored.
struct ParseState
{
	int32 depth;
	MessageFields* out;
	bool trusted;
	// Levels of messages nested below this one, found while reading.
	int32 levels;
};

status_t parseMessage(const uint8* data, size_t size, int32 depth, uint32* what, MessageFields* out,
                      int32* levels);

// One value, in its in-memory form, checked and (with `out`) stored.
status_t takeValue(ParseState& state, MessageField* field, type_code type, const void* data,
                   size_t size)
{
	if (state.trusted && type == B_MESSAGE_TYPE) {
		if (size == 0)
			return B_BAD_DATA;
	} else {
		int32 levels = 0;
		if (BPrivate::CheckFieldValue(type, data, size, state.depth + 1, &levels) != B_OK)
			return B_BAD_DATA;
		if (type == B_MESSAGE_TYPE && levels + 1 > state.levels)
			state.levels = levels + 1;
	}
	if (field != NULL && state.out->Append(field, data, size) != B_OK)
		return B_NO_MEMORY;
	return B_OK;
}

inline bool nameIsRepeated(ParseState& state, const BPrivate::NameKey& key, NameSet* seen)
{
	if (state.out == NULL)
		return !seen->Insert(key);
	return !state.trusted && state.out->IndexOf(key) >= 0;
}

status_t parseField1(Reader& reader, ParseState& state, NameSet* seen)
{
	uint32 type;
	uint32 flags;
	uint32 nameLength;
	const uint8* nameBytes;
	if (!reader.ReadUInt32(type) || !reader.ReadUInt32(flags) || !reader.ReadUInt32(nameLength) ||
	    (flags & ~kFixedSizeFlag) != 0 || type == B_ANY_TYPE || nameLength < 2 ||
	    !reader.ReadBytes(nameLength, nameBytes))
		return B_BAD_DATA;

	std::string_view name(reinterpret_cast<const char*>(nameBytes), nameLength - 1);
	if (nameBytes[nameLength - 1] != '\0' || hasNul(name))
		return B_BAD_DATA;
	BPrivate::NameKey key(name);
	if (nameIsRepeated(state, key, seen))
		return B_BAD_DATA;

	uint32 count;
	if (!reader.ReadUInt32(count) || count == 0)
		return B_BAD_DATA;
	bool fixedSize = (flags & kFixedSizeFlag) != 0;
	MessageField* field = state.out != NULL ? state.out->Add(key, type, fixedSize) : NULL;

	if (fixedSize) {
		uint32 itemSize;
		const uint8* items;
		if (!reader.ReadUInt32(itemSize) || itemSize == 0 ||
		    count > reader.Remaining() / itemSize ||
		    !reader.ReadBytes((size_t)count * itemSize, items))
			return B_BAD_DATA;
		if (field != NULL)
			state.out->ReserveValues(field, count, (size_t)count * itemSize);
		for (uint32 i = 0; i < count; i++) {
			status_t status = takeValue(state, field, type, items + (size_t)i * itemSize, itemSize);
			if (status != B_OK)
				return status;
		}
		return B_OK;
	}

	if (count > reader.Remaining() / kMinVariableValueSize1)
		return B_BAD_DATA;
	if (field != NULL)
		state.out->ReserveValues(field, count, 0);
	for (uint32 i = 0; i < count; i++) {
		uint32 valueSize;
		const uint8* value;
		if (!reader.ReadUInt32(valueSize) || valueSize == 0 || !reader.ReadBytes(valueSize, value))
			return B_BAD_DATA;
		status_t status = takeValue(state, field, type, value, valueSize);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// A value whose size the parser already made exact needs no further check.
bool needsCheck(uint8 index, bool fixedSize)
{
	return !fixedSize || kTypeTraits[index].size == 0;
}

// The checks of takeValue() without storing.
status_t checkValue(ParseState& state, type_code type, const void* data, size_t size)
{
	if (state.trusted && type == B_MESSAGE_TYPE)
		return size != 0 ? B_OK : B_BAD_DATA;
	int32 levels = 0;
	if (BPrivate::CheckFieldValue(type, data, size, state.depth + 1, &levels) != B_OK)
		return B_BAD_DATA;
	if (type == B_MESSAGE_TYPE && levels + 1 > state.levels)
		state.levels = levels + 1;
	return B_OK;
}

status_t parseField2(Reader& reader, ParseState& state, NameSet* seen)
{
	uint8 kind;
	if (!reader.ReadUInt8(kind) || (kind & 0x80) != 0)
		return B_BAD_DATA;
	uint8 index = kind & kKindTypeMask;
	type_code type;
	if (index == 0) {
		// A type of the table is always written by its index.
		if (!reader.ReadUInt32(type) || type == B_ANY_TYPE || typeIndex(type) != 0)
			return B_BAD_DATA;
	} else if (index < kTypeTableSize) {
		type = kTypeTable[index];
	} else {
		return B_BAD_DATA;
	}

	size_t nameLength;
	const uint8* nameBytes;
	if (!reader.ReadSize(nameLength) || nameLength == 0 || !reader.ReadBytes(nameLength, nameBytes))
		return B_BAD_DATA;
	BPrivate::NameKey key(NULL, 0, 0);
	if (!scanName(nameBytes, nameLength, reader.End(), key) && !state.trusted)
		return B_BAD_DATA;
	if (nameIsRepeated(state, key, seen))
		return B_BAD_DATA;

	size_t count = 1;
	// One value is always written with the kind's bit, so that every
	// message has exactly one flattened form.
	if ((kind & kKindOneValue) == 0 && (!reader.ReadSize(count) || count < 2))
		return B_BAD_DATA;
	bool fixedSize = (kind & kKindFixedSize) != 0;
	MessageFields* out = state.out;
	const TypeTraits& traits = kTypeTraits[index];
	int width = fixedSize ? traits.width : 0;

	if (count == 1) {
		// Most fields: the value goes straight into a new field.
		if (width != 0) {
			uint64 encoded;
			char item[8];
			if (!reader.ReadVarint(encoded) || !varintAsInteger(encoded, width, item))
				return B_BAD_DATA;
			size_t itemSize = width < 0 ? -width : width;
			if (out != NULL) {
				char* space = out->AddWithSpace(key, type, index, true, itemSize);
				if (itemSize == 8)
					memcpy(space, item, 8);
				else if (itemSize == 4)
					memcpy(space, item, 4);
				else
					memcpy(space, item, 2);
			}
			return B_OK;
		}
		size_t valueSize = fixedSize ? traits.size : 0;
		bool string = !fixedSize && type == B_STRING_TYPE;
		const uint8* value;
		if ((valueSize == 0 && (!reader.ReadSize(valueSize) || (valueSize == 0 && !string))) ||
		    !reader.ReadBytes(valueSize, value))
			return B_BAD_DATA;
		if (string) {
			// Any byte may be in a string but its end; it gets its NUL back.
			if (out != NULL) {
				char* target = out->AddWithSpace(key, type, index, false, valueSize + 1);
				memcpy(target, value, valueSize);
				target[valueSize] = '\0';
			}
			return B_OK;
		}
		if (needsCheck(index, fixedSize)) {
			status_t status = checkValue(state, type, value, valueSize);
			if (status != B_OK)
				return status;
		}
		if (out != NULL)
			BPrivate::CopyBytes(out->AddWithSpace(key, type, index, fixedSize, valueSize), value,
			                    valueSize);
		return B_OK;
	}

	MessageField* field = out != NULL ? out->Add(key, type, fixedSize) : NULL;
	if (fixedSize) {
		if (width != 0) {
			size_t itemSize = width < 0 ? -width : width;
			if (count > reader.Remaining())
				return B_BAD_DATA;
			if (field != NULL)
				out->ReserveValues(field, (int32)count, count * itemSize);
			char item[8];
			for (size_t i = 0; i < count; i++) {
				uint64 encoded;
				if (!reader.ReadVarint(encoded) || !varintAsInteger(encoded, width, item))
					return B_BAD_DATA;
				if (field != NULL && out->Append(field, item, itemSize) != B_OK)
					return B_NO_MEMORY;
			}
			return B_OK;
		}
		size_t itemSize = traits.size;
		if (itemSize == 0 && (!reader.ReadSize(itemSize) || itemSize == 0))
			return B_BAD_DATA;
		const uint8* items;
		if (count > reader.Remaining() / itemSize || !reader.ReadBytes(count * itemSize, items))
			return B_BAD_DATA;
		if (field != NULL)
			out->ReserveValues(field, (int32)count, count * itemSize);
		bool check = needsCheck(index, true);
		for (size_t i = 0; i < count; i++) {
			if (check) {
				status_t status = checkValue(state, type, items + i * itemSize, itemSize);
				if (status != B_OK)
					return status;
			}
			if (field != NULL && out->Append(field, items + i * itemSize, itemSize) != B_OK)
				return B_NO_MEMORY;
		}
		return B_OK;
	}

	if (count > reader.Remaining())
		return B_BAD_DATA;
	if (field != NULL)
		out->ReserveValues(field, (int32)count, 0);
	bool string = type == B_STRING_TYPE;
	for (size_t i = 0; i < count; i++) {
		size_t valueSize;
		const uint8* value;
		if (!reader.ReadSize(valueSize) || (valueSize == 0 && !string) ||
		    !reader.ReadBytes(valueSize, value))
			return B_BAD_DATA;
		if (!string) {
			status_t status = takeValue(state, field, type, value, valueSize);
			if (status != B_OK)
				return status;
			continue;
		}
		// Any byte may be in a string but its end; it gets its NUL back.
		if (field != NULL) {
			char* target = out->AppendSpace(field, valueSize + 1);
			memcpy(target, value, valueSize);
			target[valueSize] = '\0';
		}
	}
	return B_OK;
}

// `data` holds exactly one message of `size` bytes.
status_t parseMessage(const uint8* data, size_t size, int32 depth, uint32* what, MessageFields* out,
                      int32* levels, bool trusted)
{
	if (depth > BPrivate::kMaxMessageNesting)
		return B_BAD_DATA;

	Reader reader(data, size);
	const uint8* magic;
	uint8 version;
	if (!reader.ReadBytes(sizeof(kMagic), magic) || memcmp(magic, kMagic, sizeof(kMagic)) != 0)
		return B_NOT_A_MESSAGE;
	if (!reader.ReadUInt8(version))
		return B_BAD_DATA;

	uint32 whatCode;
	size_t fieldCount;
	bool compact = version == kVersion2;
	if (compact) {
		size_t totalSize;
		if (!reader.ReadSize(totalSize) || totalSize != size || !reader.ReadUInt32(whatCode) ||
		    !reader.ReadSize(fieldCount) || fieldCount > reader.Remaining() / kMinFieldSize2)
			return B_BAD_DATA;
	} else {
		const uint8* rest;
		uint32 totalSize;
		uint32 count;
		if (version != kVersion1 || !reader.ReadBytes(3, rest) || rest[0] != 0 || rest[1] != 0 ||
		    rest[2] != 0 || !reader.ReadUInt32(totalSize) || !reader.ReadUInt32(whatCode) ||
		    !reader.ReadUInt32(count) || totalSize != size ||
		    count > reader.Remaining() / kMinFieldSize1)
			return B_BAD_DATA;
		fieldCount = count;
	}

	ParseState state{depth, out, trusted, 0};
	NameSet seen(out == NULL ? fieldCount : 0);
	if (out != NULL) {
		out->Reserve((int32)fieldCount);
		// Names and strings gain a NUL, integers may widen: room for about
		// what a small message holds, in one piece. A larger one grows as
		// its values pass their checks, so damaged input reserves little.
		if (size <= kReserveLimit)
			out->ReserveBytes(size + size / 2);
	}
	for (size_t i = 0; i < fieldCount; i++) {
		status_t status =
		    compact ? parseField2(reader, state, &seen) : parseField1(reader, state, &seen);
		if (status != B_OK)
			return status;
	}
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	if (what != NULL)
		*what = whatCode;
	if (levels != NULL)
		*levels = state.levels;
	return B_OK;
}

status_t parseMessage(const uint8* data, size_t size, int32 depth, uint32* what, MessageFields* out,
                      int32* levels)
{
	return parseMessage(data, size, depth, what, out, levels, false);
}

// The total size from the header of a message at the start of `available`
// bytes. `headerSize` is set to the bytes of the header read so far.
status_t readTotalSize(const uint8* data, size_t available, uint32* totalSize)
{
	if (available < sizeof(kMagic) || memcmp(data, kMagic, sizeof(kMagic)) != 0)
		return B_NOT_A_MESSAGE;
	if (available > sizeof(kMagic) && data[4] == kVersion2) {
		Reader reader(data + 5, std::min(available - 5, (size_t)5));
		size_t size;
		if (!reader.ReadSize(size) || size < kMinHeaderSize2)
			return B_BAD_DATA;
		*totalSize = (uint32)size;
		return B_OK;
	}
	if (available < kHeaderSize1 || getUInt32(data + 4) != kVersion1)
		return B_BAD_DATA;
	*totalSize = getUInt32(data + 8);
	if (*totalSize < kHeaderSize1)
		return B_BAD_DATA;
	return B_OK;
}

// #pragma mark - writing

// A field's bytes before its values: kind, type code, name, count, and for
// a fixed-size field of a type of no size of its own the size of each value.
size_t fieldHeadSize(uint8 index, bool fixedSize, size_t nameLength, size_t count, size_t itemSize)
{
	size_t size = 1 + (index == 0 ? 4 : 0) + varintSize(nameLength) + nameLength;
	if (count != 1)
		size += varintSize(count);
	if (fixedSize && kTypeTraits[index].size == 0)
		size += varintSize(itemSize);
	return size;
}

size_t valueFlatSize(type_code type, uint8 index, bool fixedSize, const char* data, size_t size)
{
	if (fixedSize) {
		int width = kTypeTraits[index].width;
		return width != 0 ? varintSize(integerAsVarint(data, width)) : size;
	}
	size_t stored = type == B_STRING_TYPE ? size - 1 : size;
	return varintSize(stored) + stored;
}

size_t fieldFlatSize(const MessageField* field)
{
	int32 values = field->CountValues();
	type_code type = field->Type();
	uint8 index = field->TypeIndex();
	bool fixedSize = field->IsFixedSize();
	const FieldValue& first = field->ValueAt(0);
	size_t size = fieldHeadSize(index, fixedSize, field->NameLength(), values, first.size);
	if (fixedSize && kTypeTraits[index].width == 0)
		return size + (size_t)values * first.size;
	size += valueFlatSize(type, index, fixedSize, first.data, first.size);
	for (int32 j = 1; j < values; j++) {
		const FieldValue& value = field->ValueAt(j);
		size += valueFlatSize(type, index, fixedSize, value.data, value.size);
	}
	return size;
}

size_t fieldsSize(const MessageFields* fields)
{
	size_t size = 0;
	int32 count = fields != NULL ? fields->CountFields() : 0;
	for (int32 i = 0; i < count; i++)
		size += fieldFlatSize(fields->FieldAt(i));
	return size;
}

size_t totalSizeFor(size_t bodySize, int32 fieldCount)
{
	size_t fixed = 4 + 1 + 4 + varintSize(fieldCount) + bodySize;
	size_t total = fixed + 1;
	while (fixed + varintSize(total) != total)
		total = fixed + varintSize(total);
	return total;
}

size_t bodySize(const MessageFields* fields)
{
	if (fields == NULL)
		return 0;
	size_t size = fields->CachedBodySize();
	if (size == MessageFields::kUnknownSize) {
		size = fieldsSize(fields);
		fields->SetCachedBodySize(size);
	} else {
		// Kept up to date change by change; a debug build checks the sums.
		assert(size == fieldsSize(fields));
	}
	return size;
}

size_t flattenedSize(const MessageFields* fields)
{
	return totalSizeFor(bodySize(fields), fields != NULL ? fields->CountFields() : 0);
}

// What the body size becomes when `field`, which held `oldCount` values,
// gained its last one; kUnknownSize stays unknown.
size_t grownBodySize(size_t oldSize, const MessageField* field, int32 oldCount)
{
	if (oldSize == MessageFields::kUnknownSize)
		return oldSize;
	uint8 index = field->TypeIndex();
	bool fixedSize = field->IsFixedSize();
	const FieldValue& first = field->ValueAt(0);
	const FieldValue& added = field->ValueAt(oldCount);
	size_t size =
	    oldSize + fieldHeadSize(index, fixedSize, field->NameLength(), oldCount + 1, first.size);
	if (oldCount > 0)
		size -= fieldHeadSize(index, fixedSize, field->NameLength(), oldCount, first.size);
	return size + valueFlatSize(field->Type(), index, fixedSize, added.data, added.size);
}

inline uint8* putVarint(uint8* out, uint64 value)
{
	while (value >= 0x80) {
		*out++ = (uint8)(value | 0x80);
		value >>= 7;
	}
	*out++ = (uint8)value;
	return out;
}

uint8* writeFields(uint8* out, const MessageFields* fields)
{
	int32 count = fields != NULL ? fields->CountFields() : 0;
	for (int32 i = 0; i < count; i++) {
		const MessageField* field = fields->FieldAt(i);
		int32 values = field->CountValues();
		type_code type = field->Type();
		bool fixedSize = field->IsFixedSize();
		uint8 index = field->TypeIndex();
		const TypeTraits& traits = kTypeTraits[index];
		*out++ = index | (fixedSize ? kKindFixedSize : 0) | (values == 1 ? kKindOneValue : 0);
		if (index == 0) {
			memcpy(out, &type, 4);
			out += 4;
		}
		uint32 nameLength = field->NameLength();
		out = putVarint(out, nameLength);
		BPrivate::CopyBytes(out, field->Name(), nameLength);
		out += nameLength;
		if (values != 1)
			out = putVarint(out, values);
		const FieldValue& first = field->ValueAt(0);
		if (fixedSize) {
			int width = traits.width;
			if (width != 0) {
				out = putVarint(out, integerAsVarint(first.data, width));
				for (int32 j = 1; j < values; j++)
					out = putVarint(out, integerAsVarint(field->ValueAt(j).data, width));
				continue;
			}
			if (traits.size == 0)
				out = putVarint(out, first.size);
			BPrivate::CopyBytes(out, first.data, first.size);
			out += first.size;
			for (int32 j = 1; j < values; j++) {
				BPrivate::CopyBytes(out, field->ValueAt(j).data, first.size);
				out += first.size;
			}
			continue;
		}
		size_t strip = stripsNul(field) ? 1 : 0;
		for (int32 j = 0; j < values; j++) {
			const FieldValue& value = field->ValueAt(j);
			size_t stored = value.size - strip;
			out = putVarint(out, stored);
			BPrivate::CopyBytes(out, value.data, stored);
			out += stored;
		}
	}
	return out;
}

void writeMessage(uint8* buffer, size_t totalSize, uint32 what, const MessageFields* fields)
{
	uint8* out = buffer;
	memcpy(out, kMagic, sizeof(kMagic));
	out[4] = kVersion2;
	out = putVarint(out + 5, totalSize);
	memcpy(out, &what, 4);
	out = putVarint(out + 4, fields != NULL ? fields->CountFields() : 0);
	out = writeFields(out, fields);
	assert(out == buffer + totalSize);
	(void)out;
}

void makeEmpty(BMessage* message)
{
	message->MakeEmpty();
	message->what = 0;
}

} // namespace

// #pragma mark - shared with BMessage

uint8 BPrivate::TypeIndexOf(type_code type)
{
	return typeIndex(type);
}

status_t BPrivate::CheckFieldValue(type_code type, const void* data, size_t size, int32 depth,
                                   int32* levels)
{
	if (levels != NULL)
		*levels = 0;
	if (data == NULL || size == 0)
		return B_BAD_VALUE;
	size_t expected = builtInSize(type);
	if (expected != 0 && size != expected)
		return B_BAD_VALUE;
	if (type == B_STRING_TYPE && static_cast<const char*>(data)[size - 1] != '\0')
		return B_BAD_VALUE;
	if (type == B_MESSAGE_TYPE)
		return parseMessage(static_cast<const uint8*>(data), size, depth, NULL, NULL, levels);
	return B_OK;
}

status_t BPrivate::MessageCodec::AddValue(BMessage* target, const char* name, type_code type,
                                          const void* data, size_t size, bool fixedSize)
{
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;
	BPrivate::NameKey key(name);
	try {
		MessageFields* fields = target->fFields;
		if (fields == NULL)
			fields = target->fFields = MessageFields::Create();
		int32 index = fields->IndexOf(key);
		size_t body = fields->CachedBodySize();
		if (index < 0) {
			uint8 table = typeIndex(type);
			BPrivate::CopyBytes(fields->AddWithSpace(key, type, table, fixedSize, size), data,
			                    size);
			if (body != MessageFields::kUnknownSize) {
				fields->SetCachedBodySize(
				    body + fieldHeadSize(table, fixedSize, key.length, 1, size) +
				    valueFlatSize(type, table, fixedSize, static_cast<const char*>(data), size));
			}
			return B_OK;
		}
		MessageField* field = fields->FieldAt(index);
		if (field->Type() != type)
			return B_BAD_TYPE;
		int32 count = field->CountValues();
		status_t status = fields->Append(field, data, size);
		if (status == B_OK)
			fields->SetCachedBodySize(grownBodySize(body, field, count));
		return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t BPrivate::MessageCodec::AddFlattened(BMessage* target, const char* name,
                                              const BMessage* message)
{
	int32 levels = message->fFields != NULL ? message->fFields->NestingBound() : 0;
	if (message == target || levels + 1 > kMaxMessageNesting) {
		// The bound may be stale; the full check tells.
		std::vector<char> flat;
		try {
			flat.resize(message->FlattenedSize());
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		status_t status = message->Flatten(flat.data(), (ssize_t)flat.size());
		if (status != B_OK)
			return status;
		return target->AddData(name, B_MESSAGE_TYPE, flat.data(), (ssize_t)flat.size(), false);
	}

	size_t size = flattenedSize(message->fFields);
	if (size > UINT32_MAX)
		return B_NO_MEMORY;
	MessageFields* fields = target->fFields;
	BPrivate::NameKey key(name);
	int32 index = fields != NULL ? fields->IndexOf(key) : -1;
	MessageField* field = index >= 0 ? fields->FieldAt(index) : NULL;
	if (field != NULL && field->Type() != B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	bool created = false;
	try {
		if (fields == NULL)
			fields = target->fFields = MessageFields::Create();
		size_t body = fields->CachedBodySize();
		int32 count = 0;
		if (field == NULL) {
			field = fields->Add(key, B_MESSAGE_TYPE, false);
			created = true;
		} else {
			count = field->CountValues();
		}
		char* space = fields->AppendSpace(field, size);
		if (space == NULL) {
			if (created)
				fields->RemoveAt(fields->CountFields() - 1);
			return B_BAD_VALUE;
		}
		writeMessage(reinterpret_cast<uint8*>(space), size, message->what, message->fFields);
		fields->NoteNesting(levels + 1);
		fields->SetCachedBodySize(grownBodySize(body, field, count));
	} catch (const std::bad_alloc&) {
		if (created)
			fields->RemoveAt(fields->CountFields() - 1);
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t BPrivate::MessageCodec::UnflattenTrusted(BMessage* target, const char* data, size_t size,
                                                  int32 nestingBound, bool mayOverlap)
{
	try {
		MessageFields* fields = target->fFields;
		BPrivate::FieldsPointer aside;
		if (mayOverlap || fields == NULL) {
			// Parsed aside and swapped in: the input may lie inside the
			// target itself.
			aside.reset(MessageFields::Create());
			fields = aside.get();
		} else {
			fields->Clear();
		}
		uint32 newWhat = 0;
		status_t status = parseMessage(reinterpret_cast<const uint8*>(data), size, 0, &newWhat,
		                               fields, NULL, true);
		if (status != B_OK) {
			makeEmpty(target);
			return status;
		}
		fields->NoteNesting(nestingBound);
		if (aside != NULL) {
			MessageFields::Dispose(target->fFields);
			target->fFields = aside.release();
		}
		target->what = newWhat;
		return B_OK;
	} catch (const std::bad_alloc&) {
		makeEmpty(target);
		return B_NO_MEMORY;
	}
}

// #pragma mark - BMessage

ssize_t BMessage::FlattenedSize() const
{
	return (ssize_t)flattenedSize(fFields);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	size_t needed = flattenedSize(fFields);
	if (buffer == NULL || size < 0 || (size_t)size < needed)
		return B_BAD_VALUE;
	if (needed > UINT32_MAX)
		return B_NO_MEMORY;
	writeMessage(reinterpret_cast<uint8*>(buffer), needed, what, fFields);
	return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (size != NULL)
		*size = 0;
	if (stream == NULL)
		return B_BAD_VALUE;
	size_t needed = flattenedSize(fFields);
	if (needed > UINT32_MAX)
		return B_NO_MEMORY;
	std::unique_ptr<uint8[]> buffer(new (std::nothrow) uint8[needed]);
	if (buffer == NULL)
		return B_NO_MEMORY;
	writeMessage(buffer.get(), needed, what, fFields);

	size_t written = 0;
	status_t status = stream->WriteExactly(buffer.get(), needed, &written);
	if (size != NULL)
		*size = (ssize_t)written;
	return status;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
	// Without a size only the header's own claim bounds the reading; the
	// magic and version are checked before anything past them is touched,
	// and a compact header is read no further than its size.
	const uint8* data = reinterpret_cast<const uint8*>(flatBuffer);
	uint32 totalSize = 0;
	status_t status = B_BAD_VALUE;
	if (data != NULL) {
		status = B_NOT_A_MESSAGE;
		if (memcmp(data, kMagic, sizeof(kMagic)) == 0) {
			size_t available = kHeaderSize1;
			if (data[4] == kVersion2) {
				available = 5;
				while (available < 10 && (data[available] & 0x80) != 0)
					available++;
				available++;
			}
			status = readTotalSize(data, available, &totalSize);
		}
	}
	if (status != B_OK) {
		makeEmpty(this);
		return status;
	}
	return Unflatten(flatBuffer, (ssize_t)totalSize);
}

status_t BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	const uint8* data = reinterpret_cast<const uint8*>(flatBuffer);
	uint32 totalSize = 0;
	status_t status = B_BAD_VALUE;
	if (data != NULL && size >= 0)
		status = readTotalSize(data, (size_t)size, &totalSize);
	if (status == B_OK && totalSize > (size_t)size)
		status = B_BAD_DATA;

	if (status == B_OK) {
		try {
			// Parsed aside and swapped in: the input may lie inside this
			// very message (a nested message found in it).
			BPrivate::FieldsPointer parsed(MessageFields::Create());
			uint32 newWhat = 0;
			int32 levels = 0;
			status = parseMessage(data, totalSize, 0, &newWhat, parsed.get(), &levels);
			if (status == B_OK) {
				parsed->NoteNesting(levels);
				MessageFields::Dispose(fFields);
				fFields = parsed.release();
				what = newWhat;
				return B_OK;
			}
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
	}

	MessageFields::Dispose(fFields);
	fFields = NULL;
	what = 0;
	return status;
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	// The header is read piece by piece, so that nothing after a short
	// message is taken from the stream.
	status_t status = B_BAD_VALUE;
	uint8 header[kHeaderSize1];
	size_t have = 0;
	uint32 totalSize = 0;
	if (stream != NULL)
		status = stream->ReadExactly(header, 5);
	if (status == B_OK) {
		have = 5;
		if (memcmp(header, kMagic, sizeof(kMagic)) != 0) {
			status = B_NOT_A_MESSAGE;
		} else if (header[4] == kVersion2) {
			do {
				status = stream->ReadExactly(header + have, 1);
				have++;
			} while (status == B_OK && (header[have - 1] & 0x80) != 0 && have < 10);
		} else {
			status = stream->ReadExactly(header + have, kHeaderSize1 - have);
			have = kHeaderSize1;
		}
	}
	if (status == B_PARTIAL_READ)
		status = B_BAD_DATA;
	if (status == B_OK)
		status = readTotalSize(header, have, &totalSize);
	if (status == B_OK && totalSize < have)
		status = B_BAD_DATA;
	if (status != B_OK) {
		makeEmpty(this);
		return status;
	}

	std::vector<uint8> buffer;
	try {
		buffer.assign(header, header + have);
		while (buffer.size() < totalSize) {
			size_t had = buffer.size();
			size_t piece = std::min<size_t>(totalSize - had, kStreamChunk);
			buffer.resize(had + piece);
			status = stream->ReadExactly(buffer.data() + had, piece);
			if (status != B_OK)
				break;
		}
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status != B_OK) {
		makeEmpty(this);
		return status == B_PARTIAL_READ ? (status_t)B_BAD_DATA : status;
	}
	return Unflatten(reinterpret_cast<const char*>(buffer.data()), (ssize_t)buffer.size());
}
