/*
 * Implements a message as a code plus a table of named fields, where a field holds one or more
 * values of a single type. The table pointer stays NULL until something is added, so the methods
 * must cope with its absence. Reads pass through shared lookup helpers that check name, type and
 * index in that order and hand out pointers into the table. Generic writes validate the bytes
 * before they touch the table and turn a failed allocation into a status code. Nested messages are
 * stored as flattened bytes, which the comparison and printing code unflattens again. Copying
 * takes the code, fields and specifier position but leaves delivery state behind.
 */
#include <Message.h>

#include <Messenger.h>
#include <String.h>

#include "MessageFields.h"
#include "MessageFlattening.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

using BPrivate::FieldValue;
using BPrivate::MessageField;
using BPrivate::MessageFields;

namespace {

// A count hint in AddData never reserves more than this up front.
const int32 kMaxCountHint = 1024;
// Works together with kMaxCountHint: whichever limit allows fewer values decides how much a new
// field reserves.
const size_t kMaxHintBytes = 64 * 1024;

// Adding and renaming need a non-empty name. The lookup helpers are looser and refuse only NULL.
bool isValidName(const char* name)
{
	return name != NULL && name[0] != '\0';
}

// A NULL table is treated like one without the name, so callers can pass fFields unchecked. A NULL
// name is B_BAD_VALUE even on an empty message. The field pointer is written only on success,
// which lets callers leave theirs uninitialized.
inline status_t findField(const MessageFields* fields, const char* name, const MessageField** field)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 index = fields != NULL ? fields->IndexOfName(name) : -1;
	if (index < 0)
		return B_NAME_NOT_FOUND;
	*field = fields->FieldAt(index);
	return B_OK;
}

// Failures are reported in a fixed order: name, then type, then index. B_ANY_TYPE skips the type
// comparison, while an index of -1 or one equal to the value count gives B_BAD_INDEX. The result
// points at the field's own entry, so it must not be kept across a change to the message.
inline status_t findValue(const MessageFields* fields, const char* name, type_code type,
                          int32 index, const FieldValue** value)
{
	const MessageField* field;
	status_t status = findField(fields, name, &field);
	if (status != B_OK)
		return status;
	if (type != B_ANY_TYPE && field->Type() != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->CountValues())
		return B_BAD_INDEX;
	*value = &field->ValueAt(index);
	return B_OK;
}

// Values of the built-in types have their exact size (checked when added or
// unflattened), so a copy of sizeof(T) bytes never reads past one.
template <typename T>
status_t findFixed(const MessageFields* fields, const char* name, type_code type, int32 index,
                   T* out)
{
	// Tested before the lookup, so a NULL destination gives B_BAD_VALUE even if the name is
	// missing as well.
	if (out == NULL)
		return B_BAD_VALUE;
	const FieldValue* value;
	status_t status = findValue(fields, name, type, index, &value);
	// Copying bytes puts no alignment demand on the stored data. On failure the caller's variable
	// keeps its old content.
	if (status == B_OK)
		memcpy(out, value->data, sizeof(T));
	return status;
}

// The value-returning lookups call these rather than the public calls,
// which a shared library reaches through its symbol table.
template <typename T>
T fixedOr(const MessageFields* fields, const char* name, type_code type, int32 index, T fallback)
{
	// Left uninitialized on purpose: it is read only after findFixed has reported B_OK and filled
	// it.
	T value;
	return findFixed(fields, name, type, index, &value) == B_OK ? value : fallback;
}

bool boolOr(const MessageFields* fields, const char* name, int32 index, bool fallback)
{
	// The stored byte is read as an integer because a bool object holding something other than 0
	// or 1 has no defined value. A stored 2 thus comes back as true.
	uint8 byte;
	return findFixed(fields, name, B_BOOL_TYPE, index, &byte) == B_OK ? byte != 0 : fallback;
}

// No copy is made: the result is either the stored bytes, which live in the message, or the very
// pointer the caller passed as fallback.
const char* stringOr(const MessageFields* fields, const char* name, int32 index,
                     const char* fallback)
{
	const FieldValue* value;
	return findValue(fields, name, B_STRING_TYPE, index, &value) == B_OK ? value->data : fallback;
}

// Sizes the buffer first and then flattens into it. On B_OK the buffer owns bytes independent of
// the message, which ReplaceMessage relies on.
status_t flattenToBuffer(const BMessage* message, std::vector<char>& buffer)
{
	if (message == NULL)
		return B_BAD_VALUE;
	try {
		buffer.resize(message->FlattenedSize());
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return message->Flatten(buffer.data(), (ssize_t)buffer.size());
}

// Plain values are equal when their bytes are, so 0.0 and -0.0 differ although they compare equal
// as numbers. With `deep`, nested messages are unflattened and compared by code and fields
// instead, which lets differing field order be ignored at each level. A nested value that does not
// unflatten counts as different.
bool sameValues(type_code type, const FieldValue& a, const FieldValue& b, bool ignoreFieldOrder,
                bool deep)
{
	if (deep && type == B_MESSAGE_TYPE) {
		BMessage first;
		BMessage second;
		return first.Unflatten(a.data, a.size) == B_OK &&
		       second.Unflatten(b.data, b.size) == B_OK && first.what == second.what &&
		       first.HasSameData(second, ignoreFieldOrder, true);
	}
	return a.size == b.size && memcmp(a.data, b.data, a.size) == 0;
}

bool sameFields(const MessageFields* a, const MessageFields* b, bool ignoreFieldOrder, bool deep)
{
	// A missing table counts as zero fields, so a message that never had fields equals one whose
	// fields were all removed. With zero fields the loop is skipped and neither pointer is
	// followed; with more, the equal counts prove both are non-NULL.
	int32 count = a != NULL ? a->CountFields() : 0;
	if (count != (b != NULL ? b->CountFields() : 0))
		return false;
	// Names are unique and the counts equal, so matching each field of `a`
	// in `b` matches them all.
	for (int32 i = 0; i < count; i++) {
		const MessageField* first = a->FieldAt(i);
		// In the ordered case the fields are paired by position, so the name test below does the
		// real work. When order is ignored, Find pairs them by name and may return NULL.
		const MessageField* second = ignoreFieldOrder ? b->Find(first->NameView()) : b->FieldAt(i);
		if (second == NULL || second->NameView() != first->NameView() ||
		    second->Type() != first->Type() || second->CountValues() != first->CountValues())
			return false;
		// Values inside a field are compared index by index even when field order is ignored: {1,
		// 2} and {2, 1} differ.
		for (int32 j = 0; j < first->CountValues(); j++) {
			if (!sameValues(first->Type(), first->ValueAt(j), second->ValueAt(j), ignoreFieldOrder,
			                deep))
				return false;
		}
	}
	return true;
}

// #pragma mark - printing

void printIndent(int depth)
{
	for (int i = 0; i < depth; i++)
		fputc('\t', stdout);
}

// Declared ahead because printValue and printMessage call each other for nested messages.
void printMessage(const BMessage& message, int depth);

void printString(const char* string, size_t size)
{
	fputc('"', stdout);
	// The size includes the terminating NUL, which is not printed. Writing the test as i + 1 <
	// size also keeps a size of 0 from wrapping around. The four stored bytes of a, newline, b and
	// NUL print as "a\x0ab"; bytes from 0x80 up pass through, so UTF-8 text stays readable.
	for (size_t i = 0; i + 1 < size; i++) {
		unsigned char c = (unsigned char)string[i];
		if (c == '"' || c == '\\')
			printf("\\%c", c);
		else if (c < 0x20 || c == 0x7f)
			printf("\\x%02x", c);
		else
			fputc(c, stdout);
	}
	fputc('"', stdout);
}

void printValue(type_code type, const void* data, ssize_t size, int depth)
{
	// A typed view of the value's leading bytes. A short value fills only part of it, so a case
	// may read only the member that matches its type.
	union
	{
		int8 i8;
		uint8 u8;
		int16 i16;
		uint16 u16;
		int32 i32;
		uint32 u32;
		int64 i64;
		uint64 u64;
		float f;
		double d;
		void* pointer;
		int32 tokens[2];
		float coordinates[4];
	} value;
	// The copy stops at the size of the union, as strings, nested messages and unknown types can
	// be longer. Those cases read from `data` instead.
	memcpy(&value, data, std::min<size_t>(size, sizeof(value)));

	switch (type) {
	case B_STRING_TYPE:
		printString(static_cast<const char*>(data), size);
		break;
	case B_INT8_TYPE:
		printf("%d", value.i8);
		break;
	case B_UINT8_TYPE:
		printf("%u", value.u8);
		break;
	case B_INT16_TYPE:
		printf("%d", value.i16);
		break;
	case B_UINT16_TYPE:
		printf("%u", value.u16);
		break;
	case B_INT32_TYPE:
		printf("%" PRId32, value.i32);
		break;
	case B_UINT32_TYPE:
		printf("%" PRIu32, value.u32);
		break;
	case B_INT64_TYPE:
		printf("%" PRId64, value.i64);
		break;
	case B_UINT64_TYPE:
		printf("%" PRIu64, value.u64);
		break;
	case B_BOOL_TYPE:
		printf("%s", value.u8 != 0 ? "true" : "false");
		break;
	case B_FLOAT_TYPE:
		printf("%g", value.f);
		break;
	case B_DOUBLE_TYPE:
		printf("%g", value.d);
		break;
	// Points and rectangles are read as consecutive floats: x, y for the one and left, top, right,
	// bottom for the other.
	case B_POINT_TYPE:
		printf("BPoint(x: %g, y: %g)", value.coordinates[0], value.coordinates[1]);
		break;
	case B_RECT_TYPE:
		printf("BRect(l: %g, t: %g, r: %g, b: %g)", value.coordinates[0], value.coordinates[1],
		       value.coordinates[2], value.coordinates[3]);
		break;
	case B_POINTER_TYPE:
		printf("%p", value.pointer);
		break;
	case B_MESSENGER_TYPE:
		printf("BMessenger(looper: %" PRId32 ", handler: %" PRId32 ")", value.tokens[0],
		       value.tokens[1]);
		break;
	// The nested message gets the same depth, so its closing brace lines up with the line it
	// started on. If the bytes do not unflatten, nothing follows the field's label.
	case B_MESSAGE_TYPE: {
		BMessage nested;
		if (nested.Unflatten(static_cast<const char*>(data), size) == B_OK)
			printMessage(nested, depth);
		break;
	}
	default: {
		const uint8* bytes = static_cast<const uint8*>(data);
		printf("%zd bytes:", size);
		// Long data is cut after 32 bytes: a 40-byte value prints "40 bytes:", 32 hex pairs and
		// then " ...".
		for (ssize_t i = 0; i < std::min<ssize_t>(size, 32); i++)
			printf(" %02x", bytes[i]);
		if (size > 32)
			printf(" ...");
		break;
	}
	}
}

void printMessage(const BMessage& message, int depth)
{
	// format_type_code writes either four letters or ten characters of hex, so a length of 4 is
	// enough to tell the two forms apart. The buffer is reused for each field's type once the
	// message code has been printed.
	char code[12];
	format_type_code(message.what, code);
	// Four printable letters are quoted like a literal; anything else is hex.
	if (strlen(code) == 4)
		printf("BMessage('%s') {\n", code);
	else
		printf("BMessage(%s) {\n", code);

	const char* name;
	type_code type;
	int32 count;
	// Walks the fields by position until GetInfo reports an index past the last one.
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		format_type_code(type, code);
		printIndent(depth + 1);
		if (count == 1)
			printf("%s (%s): ", name, code);
		else
			printf("%s (%s, %" PRId32 " values):\n", name, code, count);
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			// The lookup uses the type and count that GetInfo just returned for this name, so the
			// index is in range and the type matches.
			message.FindData(name, type, j, &data, &size);
			if (count > 1) {
				printIndent(depth + 2);
				printf("[%" PRId32 "] ", j);
			}
			// A single value shares the field's line at depth + 1, while several get lines of
			// their own at depth + 2. At the top level, a lone nested message therefore closes
			// after one tab and one in a list after two.
			printValue(type, data, size, depth + (count > 1 ? 2 : 1));
			fputc('\n', stdout);
		}
	}
	printIndent(depth);
	fputc('}', stdout);
}

} // namespace

// #pragma mark - life cycle

BMessage::BMessage() : what(0), fFields(NULL), fCurrentSpecifier(kSpecifierUnset), fDelivery(NULL)
{
}

BMessage::BMessage(uint32 command)
    : what(command), fFields(NULL), fCurrentSpecifier(kSpecifierUnset), fDelivery(NULL)
{
}

// The delivery record stays with the original. It has one owner that deletes it, and destroying a
// copy must not answer a sender who still waits on the original.
BMessage::BMessage(const BMessage& other)
    : what(other.what), fFields(NULL), fCurrentSpecifier(other.fCurrentSpecifier), fDelivery(NULL)
{
	_CopyFieldsFrom(other);
}

BMessage::~BMessage()
{
	// If a sender still waits for an answer to this message, this is where it receives B_NO_REPLY.
	_ReleaseDelivery();
	MessageFields::Dispose(fFields);
}

BMessage& BMessage::operator=(const BMessage& other)
{
	// Without this test, assigning a message to itself would release its delivery and so answer a
	// waiting sender.
	if (this == &other)
		return *this;
	// The target stops being the message that was delivered, so its old delivery ends here. The
	// source's delivery is not taken over; code that wants it moves the pointer after the
	// assignment.
	_ReleaseDelivery();
	what = other.what;
	fCurrentSpecifier = other.fCurrentSpecifier;
	_CopyFieldsFrom(other);
	return *this;
}

void BMessage::_CopyFieldsFrom(const BMessage& other)
{
	MessageFields* copy = NULL;
	if (other.fFields != NULL && other.fFields->CountFields() > 0)
		copy = new MessageFields(*other.fFields);
	// The old table goes only after the copy exists, so if copying throws, the fields are still
	// intact. A source with an empty table leaves NULL here.
	MessageFields::Dispose(fFields);
	fFields = copy;
}

// #pragma mark - field information

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	// The overload without const goes through a local, so the caller's pointer is written only on
	// success.
	const char* name;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (status == B_OK && nameFound != NULL)
		*nameFound = const_cast<char*>(name);
	return status;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	// The index counts only fields of the requested type: index 1 with B_INT32_TYPE means the
	// second int32 field, wherever it stands in the table.
	int32 position = fFields != NULL ? fFields->IndexOfNthOfType(typeRequested, index) : -1;
	if (position < 0) {
		// Tells "no such type" from "too few of them". With two int32 fields and no strings, index
		// 2 of B_INT32_TYPE gives B_BAD_INDEX and index 0 of B_STRING_TYPE gives B_BAD_TYPE. A
		// negative index is B_BAD_INDEX in either case.
		bool noneOfType = typeRequested != B_ANY_TYPE && CountNames(typeRequested) == 0;
		return noneOfType && index >= 0 ? B_BAD_TYPE : B_BAD_INDEX;
	}
	const MessageField* field = fFields->FieldAt(position);
	if (nameFound != NULL)
		*nameFound = field->Name();
	if (typeFound != NULL)
		*typeFound = field->Type();
	if (countFound != NULL)
		*countFound = field->CountValues();
	return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	const MessageField* field;
	status_t status = findField(fFields, name, &field);
	if (status != B_OK)
		return status;
	if (typeFound != NULL)
		*typeFound = field->Type();
	if (countFound != NULL)
		*countFound = field->CountValues();
	return B_OK;
}

// Differs from the overload above only in its last argument: a bool pointer receives the field's
// fixed-size flag in place of the count.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	const MessageField* field;
	status_t status = findField(fFields, name, &field);
	if (status != B_OK)
		return status;
	if (typeFound != NULL)
		*typeFound = field->Type();
	if (fixedSize != NULL)
		*fixedSize = field->IsFixedSize();
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	return fFields != NULL ? fFields->CountOfType(type) : 0;
}

bool BMessage::IsEmpty() const
{
	// Both tests are needed, since removing the last field leaves an empty table behind. The
	// message code plays no part: a message with only a code is empty.
	return fFields == NULL || fFields->CountFields() == 0;
}

bool BMessage::IsSystem() const
{
	// System codes are an underscore and three capitals ('_QRQ', '_MMV').
	char code[4] = {char(what >> 24), char(what >> 16), char(what >> 8), char(what)};
	if (code[0] != '_')
		return false;
	// '_QRQ' passes, while '_Q1Q' stops at the digit and '_qrq' at its first small letter.
	for (int i = 1; i < 4; i++) {
		if (code[i] < 'A' || code[i] > 'Z')
			return false;
	}
	return true;
}

void BMessage::PrintToStream() const
{
	printMessage(*this, 0);
	fputc('\n', stdout);
	// Flushed so that the dump appears at once even when stdout goes to a pipe or a file.
	fflush(stdout);
}

status_t BMessage::Rename(const char* oldEntry, const char* newEntry)
{
	if (!isValidName(oldEntry) || !isValidName(newEntry))
		return B_BAD_VALUE;
	int32 index = fFields != NULL ? fFields->IndexOf(oldEntry) : -1;
	if (index < 0)
		return B_NAME_NOT_FOUND;
	// This has to sit between the two lookups. Earlier, renaming a missing field to itself would
	// succeed; later, the field would find its own name and report B_NAME_IN_USE.
	if (strcmp(oldEntry, newEntry) == 0)
		return B_OK;
	if (fFields->IndexOf(newEntry) >= 0)
		return B_NAME_IN_USE;
	try {
		fFields->Rename(index, newEntry);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// #pragma mark - generic data

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
	// A size of zero is refused, so values added here have at least one byte and the division by
	// numBytes below is well defined.
	if (!isValidName(name) || data == NULL || numBytes <= 0)
		return B_BAD_VALUE;
	if (type == B_ANY_TYPE)
		return B_BAD_TYPE;

	// Built once and used both for the lookup and for adding the field.
	BPrivate::NameKey key(name);
	int32 index = fFields != NULL ? fFields->IndexOf(key) : -1;
	MessageField* field = index >= 0 ? fFields->FieldAt(index) : NULL;
	// A field holds one type only. Its fixed-size flag is likewise settled by the first value; the
	// argument is ignored when the field already exists.
	if (field != NULL && field->Type() != type)
		return B_BAD_TYPE;
	// A nested message is checked at the depth it will have here.
	int32 levels = 0;
	// Runs before anything is changed, so rejected data leaves the message as it was.
	status_t status = BPrivate::CheckFieldValue(type, data, numBytes, 1, &levels);
	if (status != B_OK)
		return status;

	// Records whether this call made the field. If storing the value then fails, only a new field
	// is taken out again; an older one keeps its values. It is set after Add returns, so an
	// exception from Create or Add leaves nothing to undo.
	bool created = false;
	try {
		if (fFields == NULL)
			fFields = MessageFields::Create();
		if (field == NULL) {
			field = fFields->Add(key, type, isFixedSize);
			created = true;
			if (count > 1) {
				// A count of 5000 is cut to 1024. For fixed 16-byte values 65536 / 16 = 4096 would
				// fit, so 1024 values or 16384 bytes are reserved. For 1000-byte values only 65
				// fit, giving 65000 bytes, and for values above 64 KiB none. Later additions may
				// exceed the hint.
				int32 hint = std::min(count, kMaxCountHint);
				// Only whole values: a chunk too small for one would be wasted.
				size_t fitting = std::min<size_t>(hint, kMaxHintBytes / numBytes);
				fFields->ReserveValues(field, hint, isFixedSize ? fitting * numBytes : 0);
			}
		}
		// The nesting depth is noted only once the value is stored, with one level added for the
		// nested message itself. FindMessage later uses that bound.
		status = fFields->Append(field, data, numBytes);
		if (status == B_OK && type == B_MESSAGE_TYPE)
			fFields->NoteNesting(levels + 1);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	// The new field stands last, so it can be removed by position.
	if (status != B_OK && created)
		fFields->RemoveAt(fFields->CountFields() - 1);
	return status;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
	// The data pointer is required but the size is optional, which HasData uses. What is handed
	// out points into the message and is not a copy.
	if (data == NULL)
		return B_BAD_VALUE;
	const FieldValue* value;
	status_t status = findValue(fFields, name, type, index, &value);
	if (status != B_OK)
		return status;
	*data = value->data;
	if (numBytes != NULL)
		*numBytes = value->size;
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
	if (name == NULL || data == NULL || numBytes <= 0)
		return B_BAD_VALUE;
	// Replacing never creates a field or extends one: the name, the exact type and the index must
	// already exist.
	MessageField* field = fFields != NULL ? fFields->Find(name) : NULL;
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->Type() != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->CountValues())
		return B_BAD_INDEX;
	int32 levels = 0;
	// New bytes pass the same check as in AddData, again before the old value is touched.
	status_t status = BPrivate::CheckFieldValue(type, data, numBytes, 1, &levels);
	if (status != B_OK)
		return status;
	try {
		status = fFields->ReplaceAt(field, index, data, numBytes);
		if (status == B_OK && type == B_MESSAGE_TYPE)
			fFields->NoteNesting(levels + 1);
		return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const void* data;
	// With B_ANY_TYPE this asks only whether the name has a value at that index.
	return FindData(name, type, index, &data, NULL) == B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = fFields != NULL ? fFields->IndexOf(name) : -1;
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	MessageField* field = fFields->FieldAt(fieldIndex);
	if (index < 0 || index >= field->CountValues())
		return B_BAD_INDEX;
	// Removing the only value removes the field too, so no field without values stays behind to
	// show up in GetInfo or the counts.
	if (field->CountValues() == 1)
		fFields->RemoveAt(fieldIndex);
	else
		fFields->RemoveValueAt(field, index);
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = fFields != NULL ? fFields->IndexOf(name) : -1;
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	fFields->RemoveAt(fieldIndex);
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	// The message code and the delivery stay, so a received message can still be replied to after
	// being emptied.
	fCurrentSpecifier = kSpecifierUnset;
	MessageFields::Dispose(fFields);
	fFields = NULL;
	return B_OK;
}

bool BMessage::HasSameData(const BMessage& other, bool ignoreFieldOrder, bool deep) const
{
	if (this == &other)
		return true;
	// The codes of the two messages are not compared, only their fields. For nested messages in a
	// deep comparison, sameValues does check the code.
	return sameFields(fFields, other.fFields, ignoreFieldOrder, deep);
}

// #pragma mark - fixed-size types

#define DEFINE_FIXED_SIZE_TYPE(Name, Type, typeCode)                                               \
	status_t BMessage::Add##Name(const char* name, Type value)                                     \
	{                                                                                              \
		return BPrivate::MessageCodec::AddValue(this, name, typeCode, &value, sizeof(value),       \
		                                        true);                                             \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, Type* value) const                             \
	{                                                                                              \
		return findFixed(fFields, name, typeCode, 0, value);                                       \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
	{                                                                                              \
		return findFixed(fFields, name, typeCode, index, value);                                   \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, Type value)                                 \
	{                                                                                              \
		return ReplaceData(name, typeCode, 0, &value, sizeof(value));                              \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
	{                                                                                              \
		return ReplaceData(name, typeCode, index, &value, sizeof(value));                          \
	}                                                                                              \
	bool BMessage::Has##Name(const char* name, int32 index) const                                  \
	{                                                                                              \
		return HasData(name, typeCode, index);                                                     \
	}

// Each use defines one Add, two Find, two Replace and one Has method. The C++ type must have
// exactly the size stored for its type code, because findFixed copies sizeof(Type) bytes.
DEFINE_FIXED_SIZE_TYPE(Int8, int8, B_INT8_TYPE)
DEFINE_FIXED_SIZE_TYPE(UInt8, uint8, B_UINT8_TYPE)
DEFINE_FIXED_SIZE_TYPE(Int16, int16, B_INT16_TYPE)
DEFINE_FIXED_SIZE_TYPE(UInt16, uint16, B_UINT16_TYPE)
DEFINE_FIXED_SIZE_TYPE(Int32, int32, B_INT32_TYPE)
DEFINE_FIXED_SIZE_TYPE(UInt32, uint32, B_UINT32_TYPE)
DEFINE_FIXED_SIZE_TYPE(Int64, int64, B_INT64_TYPE)
DEFINE_FIXED_SIZE_TYPE(UInt64, uint64, B_UINT64_TYPE)
DEFINE_FIXED_SIZE_TYPE(Float, float, B_FLOAT_TYPE)
DEFINE_FIXED_SIZE_TYPE(Double, double, B_DOUBLE_TYPE)
DEFINE_FIXED_SIZE_TYPE(Point, BPoint, B_POINT_TYPE)
DEFINE_FIXED_SIZE_TYPE(Rect, BRect, B_RECT_TYPE)

#undef DEFINE_FIXED_SIZE_TYPE

// A bool is one byte, 0 or 1; any other byte read back counts as true.
status_t BMessage::AddBool(const char* name, bool value)
{
	// Stored through a uint8, so the size in the message does not depend on sizeof(bool).
	uint8 byte = value ? 1 : 0;
	return BPrivate::MessageCodec::AddValue(this, name, B_BOOL_TYPE, &byte, sizeof(byte), true);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	// Needed here because findFixed is given the local byte and so cannot notice a NULL from the
	// caller.
	if (value == NULL)
		return B_BAD_VALUE;
	uint8 byte;
	status_t status = findFixed(fFields, name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceData(name, B_BOOL_TYPE, index, &byte, sizeof(byte));
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// The value stored is the address itself, hence &pointer. What it points at is neither copied
	// nor kept alive by the message.
	return BPrivate::MessageCodec::AddValue(this, name, B_POINTER_TYPE, &pointer, sizeof(pointer),
	                                        true);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return findFixed(fFields, name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return findFixed(fFields, name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, 0, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

// A messenger is kept as its two registry tokens, looper first.
status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	int32 tokens[2] = {messenger.fLooperToken, messenger.fHandlerToken};
	return BPrivate::MessageCodec::AddValue(this, name, B_MESSENGER_TYPE, tokens, sizeof(tokens),
	                                        true);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == NULL)
		return B_BAD_VALUE;
	int32 tokens[2];
	// Passing the address of the array makes T an int32[2], so both tokens are copied in one
	// lookup. The messenger is changed only on success.
	status_t status = findFixed(fFields, name, B_MESSENGER_TYPE, index, &tokens);
	if (status == B_OK) {
		messenger->fLooperToken = tokens[0];
		messenger->fHandlerToken = tokens[1];
	}
	return status;
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	int32 tokens[2] = {messenger.fLooperToken, messenger.fHandlerToken};
	return ReplaceData(name, B_MESSENGER_TYPE, index, tokens, sizeof(tokens));
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}

// #pragma mark - strings

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	// The terminating NUL is stored as well: "abc" takes 4 bytes and an empty string 1. This lets
	// FindString return the stored bytes directly as a C string.
	return BPrivate::MessageCodec::AddValue(this, name, B_STRING_TYPE, string, strlen(string) + 1,
	                                        false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	// Goes through the C string, so text after an embedded NUL is not stored.
	return AddString(name, string.String());
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const FieldValue* value;
	status_t status = findValue(fFields, name, B_STRING_TYPE, index, &value);
	// Points at the message's own bytes; use the BString overload for text that must outlive the
	// message or a change to the field.
	if (status == B_OK)
		*string = value->data;
	return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* found;
	status_t status = FindString(name, index, &found);
	// On failure the caller's BString keeps its previous text.
	if (status == B_OK)
		string->SetTo(found);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

// #pragma mark - messages

// A nested message is kept flattened; finding it unflattens a deep copy.
// What the platform flattened itself, or checked when it came in, is not
// checked again.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (!isValidName(name) || message == NULL)
		return B_BAD_VALUE;
	return BPrivate::MessageCodec::AddFlattened(this, name, message);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The nested message lies one level down, so it gets the bound less one. The last argument
	// says that the destination is this very message, whose table holds the bytes being read.
	// fFields cannot be NULL here because FindData succeeded.
	return BPrivate::MessageCodec::UnflattenTrusted(message, static_cast<const char*>(data), size,
	                                                fFields->NestingBound() - 1, message == this);
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	std::vector<char> flat;
	// The bytes are complete in a separate buffer before the field changes, so a message can
	// replace a value with a copy of itself. A NULL message is caught here, ahead of name and
	// index.
	status_t status = flattenToBuffer(message, flat);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), (ssize_t)flat.size());
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

// #pragma mark - value-returning lookups

const char* BMessage::FindString(const char* name, int32 index) const
{
	// NULL stands for a missing name, a wrong type and a bad index alike.
	return stringOr(fFields, name, index, NULL);
}

// Type() is zero for these types, so a stored 0 looks the same as a missing value. The overloads
// that return a status tell the two apart.
#define DEFINE_VALUE_LOOKUP(Name, Type, typeCode)                                                  \
	Type BMessage::Find##Name(const char* name, int32 index) const                                 \
	{                                                                                              \
		return fixedOr(fFields, name, typeCode, index, Type());                                    \
	}

DEFINE_VALUE_LOOKUP(Int8, int8, B_INT8_TYPE)
DEFINE_VALUE_LOOKUP(Int16, int16, B_INT16_TYPE)
DEFINE_VALUE_LOOKUP(Int32, int32, B_INT32_TYPE)
DEFINE_VALUE_LOOKUP(Int64, int64, B_INT64_TYPE)
DEFINE_VALUE_LOOKUP(Float, float, B_FLOAT_TYPE)
DEFINE_VALUE_LOOKUP(Double, double, B_DOUBLE_TYPE)

#undef DEFINE_VALUE_LOOKUP

bool BMessage::FindBool(const char* name, int32 index) const
{
	return boolOr(fFields, name, index, false);
}

const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	// The default is returned as the same pointer, so it must live as long as the result is used.
	return stringOr(fFields, name, 0, defaultValue);
}

const char* BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	return stringOr(fFields, name, index, defaultValue);
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	// Types are not converted: if "n" holds an int64, GetInt32("n", 7) returns 7.
	return fixedOr(fFields, name, B_INT32_TYPE, 0, defaultValue);
}

int32 BMessage::GetInt32(const char* name, int32 index, int32 defaultValue) const
{
	// With three arguments the index comes before the default: GetInt32("n", 1, 7) reads the
	// second value and falls back to 7.
	return fixedOr(fFields, name, B_INT32_TYPE, index, defaultValue);
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	return boolOr(fFields, name, 0, defaultValue);
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
	return fixedOr(fFields, name, B_FLOAT_TYPE, 0, defaultValue);
}

// #pragma mark -

void format_type_code(uint32 code, char buffer[12])
{
	// The highest byte comes first whatever the machine's byte order, so 0x74657374 gives "test".
	char letters[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
	// One byte outside 0x20 to 0x7e sends the whole code to hex. Bytes from 0x80 up fail whether
	// char is signed or not, and a space counts as printable.
	bool printable = true;
	for (char letter : letters)
		printable = printable && letter >= 0x20 && letter < 0x7f;
	if (printable) {
		memcpy(buffer, letters, 4);
		buffer[4] = '\0';
	} else {
		// Writes ten characters and a NUL, 11 of the 12 bytes: a code of 1 becomes "0x00000001".
		snprintf(buffer, 12, "0x%08" PRIx32, code);
	}
}
