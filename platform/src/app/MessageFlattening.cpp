/*
 * The flattened form of a BMessage. All integers are little-endian and
 * nothing is padded or aligned.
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
 * Values are stored as they lie in memory: numbers in the host's byte order,
 * which is little-endian on every platform this builds for (checked below);
 * a point is two floats, a rectangle four (left, top, right, bottom), a
 * pointer its raw value, a messenger its looper and handler tokens (two
 * int32), a string its bytes and closing NUL, a message its flattened form.
 *
 * Reading trusts nothing: every count and length is checked against the
 * bytes that remain before anything is reserved, so memory use is bounded
 * by the input. The total size must equal the bytes the fields occupy (a
 * sized buffer may hold more after the message; those bytes are not read),
 * names in one message are unique, values of the built-in types have their
 * exact sizes, strings end in NUL, nested messages are checked the same way
 * to a depth of kMaxMessageNesting. A message that fails to unflatten is left
 * empty.
 */

#include "MessageFlattening.h"

#include <DataIO.h>
#include <Message.h>

#include "MessageFields.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "flattened values are written in host order, which must be little-endian");

using BPrivate::MessageField;
using BPrivate::MessageFields;

namespace {

const uint8 kMagic[4] = {'L', 'M', 'S', 'G'};
const uint32 kFormatVersion = 1;
const size_t kHeaderSize = 20;
const uint32 kFixedSizeFlag = 1;
// Type, flags, name length, a one-letter name, count, one one-byte value.
const size_t kMinFieldSize = 4 + 4 + 4 + 2 + 4 + 4 + 1;
const size_t kMinVariableValueSize = 4 + 1;
// A stream of unknown length is read in pieces of this size, so a header
// that lies about its size fails at the end of the stream instead of making
// us allocate what it claims.
const size_t kStreamChunk = 64 * 1024;

uint32 getUInt32(const uint8* bytes)
{
	return (uint32)bytes[0] | (uint32)bytes[1] << 8 | (uint32)bytes[2] << 16 |
	       (uint32)bytes[3] << 24;
}

class Reader
{
public:
	Reader(const uint8* data, size_t size) : fPosition(data), fEnd(data + size) {}

	size_t Remaining() const { return fEnd - fPosition; }

	bool ReadUInt32(uint32& value)
	{
		if (Remaining() < 4)
			return false;
		value = getUInt32(fPosition);
		fPosition += 4;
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

class Writer
{
public:
	explicit Writer(uint8* buffer) : fPosition(buffer) {}

	void PutUInt32(uint32 value)
	{
		fPosition[0] = (uint8)value;
		fPosition[1] = (uint8)(value >> 8);
		fPosition[2] = (uint8)(value >> 16);
		fPosition[3] = (uint8)(value >> 24);
		fPosition += 4;
	}

	void PutBytes(const void* data, size_t size)
	{
		memcpy(fPosition, data, size);
		fPosition += size;
	}

private:
	uint8* fPosition;
};

size_t builtInSize(type_code type)
{
	switch (type) {
	case B_INT8_TYPE:
	case B_UINT8_TYPE:
	case B_BOOL_TYPE:
		return 1;
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
		return 8;
	case B_POINT_TYPE:
		return sizeof(BPoint);
	case B_RECT_TYPE:
		return sizeof(BRect);
	case B_POINTER_TYPE:
		return sizeof(void*);
	case B_MESSENGER_TYPE:
		return 2 * sizeof(int32);
	default:
		return 0;
	}
}

typedef std::unordered_set<std::string_view> NameSet;

status_t parseMessage(const uint8* data, size_t size, int32 depth, uint32* what,
                      MessageFields* out);

// With `out` NULL the field is only checked; `seen` then catches repeated
// names.
status_t parseField(Reader& reader, int32 depth, MessageFields* out, NameSet* seen)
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
	if (nameBytes[nameLength - 1] != '\0' || name.find('\0') != std::string_view::npos)
		return B_BAD_DATA;
	uint32 hash = MessageFields::HashName(name);
	bool repeated = out != NULL ? out->IndexOf(name, hash) >= 0 : !seen->insert(name).second;
	if (repeated)
		return B_BAD_DATA;

	uint32 count;
	if (!reader.ReadUInt32(count) || count == 0)
		return B_BAD_DATA;
	bool fixedSize = (flags & kFixedSizeFlag) != 0;
	MessageField* field = out != NULL ? out->Add(name, hash, type, fixedSize) : NULL;

	if (fixedSize) {
		uint32 itemSize;
		const uint8* items;
		if (!reader.ReadUInt32(itemSize) || itemSize == 0 ||
		    count > reader.Remaining() / itemSize ||
		    !reader.ReadBytes((size_t)count * itemSize, items))
			return B_BAD_DATA;
		if (field != NULL)
			field->ReserveValues(count, (size_t)count * itemSize);
		for (uint32 i = 0; i < count; i++) {
			const uint8* item = items + (size_t)i * itemSize;
			if (BPrivate::CheckFieldValue(type, item, itemSize, depth + 1) != B_OK)
				return B_BAD_DATA;
			if (field != NULL && field->Append(item, itemSize) != B_OK)
				return B_NO_MEMORY;
		}
		return B_OK;
	}

	if (count > reader.Remaining() / kMinVariableValueSize)
		return B_BAD_DATA;
	if (field != NULL)
		field->ReserveValues(count, 0);
	for (uint32 i = 0; i < count; i++) {
		uint32 valueSize;
		const uint8* value;
		if (!reader.ReadUInt32(valueSize) || valueSize == 0 ||
		    !reader.ReadBytes(valueSize, value) ||
		    BPrivate::CheckFieldValue(type, value, valueSize, depth + 1) != B_OK)
			return B_BAD_DATA;
		if (field != NULL && field->Append(value, valueSize) != B_OK)
			return B_NO_MEMORY;
	}
	return B_OK;
}

// `data` holds exactly one message of `size` bytes.
status_t parseMessage(const uint8* data, size_t size, int32 depth, uint32* what, MessageFields* out)
{
	if (depth > BPrivate::kMaxMessageNesting)
		return B_BAD_DATA;

	Reader reader(data, size);
	const uint8* magic;
	if (!reader.ReadBytes(sizeof(kMagic), magic) || memcmp(magic, kMagic, sizeof(kMagic)) != 0)
		return B_NOT_A_MESSAGE;
	uint32 version;
	uint32 totalSize;
	uint32 whatCode;
	uint32 fieldCount;
	if (!reader.ReadUInt32(version) || !reader.ReadUInt32(totalSize) ||
	    !reader.ReadUInt32(whatCode) || !reader.ReadUInt32(fieldCount) ||
	    version != kFormatVersion || totalSize != size ||
	    fieldCount > reader.Remaining() / kMinFieldSize)
		return B_BAD_DATA;

	NameSet seen;
	if (out != NULL)
		out->Reserve(fieldCount);
	else
		seen.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		status_t status = parseField(reader, depth, out, &seen);
		if (status != B_OK)
			return status;
	}
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	if (what != NULL)
		*what = whatCode;
	return B_OK;
}

// The header of a message at the start of `available` bytes.
status_t readTotalSize(const uint8* data, size_t available, uint32* totalSize)
{
	if (available < sizeof(kMagic) || memcmp(data, kMagic, sizeof(kMagic)) != 0)
		return B_NOT_A_MESSAGE;
	if (available < kHeaderSize || getUInt32(data + 4) != kFormatVersion)
		return B_BAD_DATA;
	*totalSize = getUInt32(data + 8);
	if (*totalSize < kHeaderSize)
		return B_BAD_DATA;
	return B_OK;
}

size_t flattenedSize(const MessageFields* fields)
{
	size_t size = kHeaderSize;
	int32 count = fields != NULL ? fields->CountFields() : 0;
	for (int32 i = 0; i < count; i++) {
		const MessageField* field = fields->FieldAt(i);
		size += 4 + 4 + 4 + field->Name().size() + 1 + 4;
		if (field->IsFixedSize()) {
			size += 4 + (size_t)field->CountValues() * field->ValueAt(0).size;
			continue;
		}
		for (int32 j = 0; j < field->CountValues(); j++)
			size += 4 + field->ValueAt(j).size;
	}
	return size;
}

void writeMessage(uint8* buffer, size_t totalSize, uint32 what, const MessageFields* fields)
{
	Writer writer(buffer);
	int32 count = fields != NULL ? fields->CountFields() : 0;
	writer.PutBytes(kMagic, sizeof(kMagic));
	writer.PutUInt32(kFormatVersion);
	writer.PutUInt32((uint32)totalSize);
	writer.PutUInt32(what);
	writer.PutUInt32((uint32)count);
	for (int32 i = 0; i < count; i++) {
		const MessageField* field = fields->FieldAt(i);
		writer.PutUInt32(field->Type());
		writer.PutUInt32(field->IsFixedSize() ? kFixedSizeFlag : 0);
		writer.PutUInt32((uint32)field->Name().size() + 1);
		writer.PutBytes(field->Name().c_str(), field->Name().size() + 1);
		writer.PutUInt32((uint32)field->CountValues());
		if (field->IsFixedSize())
			writer.PutUInt32(field->ValueAt(0).size);
		for (int32 j = 0; j < field->CountValues(); j++) {
			const BPrivate::FieldValue& value = field->ValueAt(j);
			if (!field->IsFixedSize())
				writer.PutUInt32(value.size);
			writer.PutBytes(value.data, value.size);
		}
	}
}

} // namespace

status_t BPrivate::CheckFieldValue(type_code type, const void* data, size_t size, int32 depth)
{
	if (data == NULL || size == 0)
		return B_BAD_VALUE;
	size_t expected = builtInSize(type);
	if (expected != 0 && size != expected)
		return B_BAD_VALUE;
	if (type == B_STRING_TYPE && static_cast<const char*>(data)[size - 1] != '\0')
		return B_BAD_VALUE;
	if (type == B_MESSAGE_TYPE)
		return parseMessage(static_cast<const uint8*>(data), size, depth, NULL, NULL);
	return B_OK;
}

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
	// magic is checked before anything past it is touched.
	const uint8* data = reinterpret_cast<const uint8*>(flatBuffer);
	uint32 totalSize = 0;
	status_t status = B_BAD_VALUE;
	if (data != NULL) {
		status = B_NOT_A_MESSAGE;
		if (memcmp(data, kMagic, sizeof(kMagic)) == 0)
			status = readTotalSize(data, kHeaderSize, &totalSize);
	}
	if (status != B_OK) {
		MakeEmpty();
		what = 0;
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
			std::unique_ptr<MessageFields> parsed(new MessageFields);
			uint32 newWhat = 0;
			status = parseMessage(data, totalSize, 0, &newWhat, parsed.get());
			if (status == B_OK) {
				delete fFields;
				fFields = parsed.release();
				what = newWhat;
				return B_OK;
			}
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
	}

	delete fFields;
	fFields = NULL;
	what = 0;
	return status;
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	status_t status = B_BAD_VALUE;
	uint8 header[kHeaderSize];
	uint32 totalSize = 0;
	if (stream != NULL) {
		status = stream->ReadExactly(header, sizeof(header));
		if (status == B_PARTIAL_READ)
			status = B_BAD_DATA;
	}
	if (status == B_OK)
		status = readTotalSize(header, sizeof(header), &totalSize);
	if (status != B_OK) {
		MakeEmpty();
		what = 0;
		return status;
	}

	std::vector<uint8> buffer;
	try {
		buffer.assign(header, header + sizeof(header));
		while (buffer.size() < totalSize) {
			size_t have = buffer.size();
			size_t piece = std::min<size_t>(totalSize - have, kStreamChunk);
			buffer.resize(have + piece);
			status = stream->ReadExactly(buffer.data() + have, piece);
			if (status != B_OK)
				break;
		}
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status != B_OK) {
		MakeEmpty();
		what = 0;
		return status == B_PARTIAL_READ ? (status_t)B_BAD_DATA : status;
	}
	return Unflatten(reinterpret_cast<const char*>(buffer.data()), (ssize_t)buffer.size());
}
