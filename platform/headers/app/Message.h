#pragma once

#include <SupportDefs.h>
#include <TypeConstants.h>
#include <Point.h>
#include <Rect.h>
#include <AppDefs.h>

class BDataIO;
class BHandler;
class BLooper;
class BMessenger;
class BString;
struct entry_ref;

namespace BPrivate {
class MessageFields;
struct MessageDelivery;
struct MessageCodec;
} // namespace BPrivate

#define B_FIELD_NAME_LENGTH 255
#define B_PROPERTY_NAME_LENGTH 255

#include <OS.h>

// Specifier forms: how a scripting message names the object of a property.
// Each specifier is a message of its own, kept in the "specifiers" field.
enum
{
	B_NO_SPECIFIER = 0,
	B_DIRECT_SPECIFIER = 1,
	B_INDEX_SPECIFIER,
	B_REVERSE_INDEX_SPECIFIER,
	B_RANGE_SPECIFIER,
	B_REVERSE_RANGE_SPECIFIER,
	B_NAME_SPECIFIER,
	B_ID_SPECIFIER,
	B_SPECIFIERS_END = 128,
};

// A message: a `what` code and named, typed fields, each an array of values.
// Fields keep the order in which they were first added; name lookup is
// hashed, so it does not slow down as a message grows.
class BMessage
{
public:
	// The message's command, a four-character code such as 'CSTR' or B_QUIT_REQUESTED.
	uint32 what;

	BMessage();
	// An empty message with this command.
	explicit BMessage(uint32 what);
	// A deep copy of other's command and fields (not its delivery).
	BMessage(const BMessage& other);
	virtual ~BMessage();

	// Makes this a deep copy of other's command and fields.
	BMessage& operator=(const BMessage& other);

	// Field information
	// Name, type and count of the index-th field of typeRequested (B_ANY_TYPE for any), in
	// first-added order; B_BAD_INDEX past the last.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
	                 int32* countFound = NULL) const;
	// Name, type and count of the index-th field of typeRequested (B_ANY_TYPE for any), in
	// first-added order.
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	                 type_code* typeFound, int32* countFound = NULL) const;
	// Type and value count of the field name; B_NAME_NOT_FOUND when there is none.
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	// Type of the field name, and whether its values have a fixed size.
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	// The number of fields of this type (B_ANY_TYPE for all).
	int32 CountNames(type_code type) const;
	// True when the message has no fields.
	bool IsEmpty() const;
	// True for the system's own commands: an underscore and three capitals ('_QRQ', '_MMV').
	bool IsSystem() const;
	// True when the message is a reply to another one.
	bool IsReply() const;
	// Prints the command and every field to standard output, for debugging.
	void PrintToStream() const;
	// Renames the field oldEntry; B_NAME_IN_USE when newEntry exists.
	status_t Rename(const char* oldEntry, const char* newEntry);

	// Delivery information
	// True once the message was delivered to a looper.
	bool WasDelivered() const;
	// True when the sender waits for the reply.
	bool IsSourceWaiting() const;
	// Always false: every sender is in this process.
	bool IsSourceRemote() const;
	// Where replies to this message go.
	BMessenger ReturnAddress() const;
	// For a reply, the message it answers; else NULL.
	const BMessage* Previous() const;
	// True when the message was dropped by the user (drag and drop).
	bool WasDropped() const;
	// Where it was dropped, in screen coordinates; offset receives the pointer's offset in the
	// dragged image.
	BPoint DropPoint(BPoint* offset = NULL) const;

	// Replying
	// Answers the message with a message of this command; replies to that reply go to replyTo.
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	// Answers the message with a copy of reply; replies to that reply go to replyTo.
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
	                   bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Answers the message with a copy of reply; replies to that reply go to replyTo.
	status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Answers with a message of this command and waits for the answer to it in replyToReply.
	status_t SendReply(uint32 command, BMessage* replyToReply);
	// Answers with a copy of reply and waits for the answer to it in replyToReply.
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
	                   bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
	                   bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Scripting specifiers, in the "specifiers" field. They are resolved from
	// the last added to the first: the current one starts at the newest and
	// PopSpecifier() moves to the one added before it.
	// Adds a B_DIRECT_SPECIFIER for property.
	status_t AddSpecifier(const char* property);
	// Adds a B_INDEX_SPECIFIER: the index-th item of property.
	status_t AddSpecifier(const char* property, int32 index);
	// Adds a B_RANGE_SPECIFIER: range items of property from the index-th.
	status_t AddSpecifier(const char* property, int32 index, int32 range);
	// Adds a B_NAME_SPECIFIER: the item of property called name.
	status_t AddSpecifier(const char* property, const char* name);
	// Adds a copy of specifier, which carries "property" and its form's fields
	// (reverse index and range forms, B_ID_SPECIFIER, or an application's own).
	status_t AddSpecifier(const BMessage* specifier);
	// Makes the index-th specifier the current one; B_BAD_INDEX outside them.
	status_t SetCurrentSpecifier(int32 index);
	// The current specifier's position, and a copy of it, its form and its
	// property, each when asked for. B_BAD_SCRIPT_SYNTAX when there is none
	// left (index then receives -1). property points into `specifier` when
	// that is given, else into a copy kept per thread until the next call.
	status_t GetCurrentSpecifier(int32* index, BMessage* specifier = NULL, int32* what = NULL,
	                             const char** property = NULL) const;
	// True when the message carries specifiers.
	bool HasSpecifiers() const;
	// Moves to the specifier before the current one; B_BAD_VALUE when the
	// message has none or was not delivered (only a receiver resolves).
	status_t PopSpecifier();

	// Flattening. The flattened form is the platform's own, described in
	// MessageFlattening.cpp.
	// The number of bytes Flatten() writes.
	ssize_t FlattenedSize() const;
	// Writes the flattened message into buffer, which holds size bytes.
	status_t Flatten(char* buffer, ssize_t size) const;
	// Writes the flattened message to stream; size receives its length.
	status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// Reads a flattened message; the length is taken from its header and checked. On failure the
	// message is empty.
	status_t Unflatten(const char* flatBuffer);
	// Reads a flattened message of at most size bytes; on failure the message is empty.
	status_t Unflatten(const char* flatBuffer, ssize_t size);
	// Reads a flattened message from stream, in bounded pieces; on failure the message is empty.
	status_t Unflatten(BDataIO* stream);

	// Adding data
	// Appends a BRect value to the field name, creating the field.
	status_t AddRect(const char* name, BRect rect);
	// Appends a BPoint value to the field name, creating the field.
	status_t AddPoint(const char* name, BPoint point);
	// Appends a string value to the field name, creating the field.
	status_t AddString(const char* name, const char* string);
	// Appends a string value to the field name, creating the field.
	status_t AddString(const char* name, const BString& string);
	// Appends an int8 value to the field name, creating the field.
	status_t AddInt8(const char* name, int8 value);
	// Appends a uint8 value to the field name, creating the field.
	status_t AddUInt8(const char* name, uint8 value);
	// Appends an int16 value to the field name, creating the field.
	status_t AddInt16(const char* name, int16 value);
	// Appends a uint16 value to the field name, creating the field.
	status_t AddUInt16(const char* name, uint16 value);
	// Appends an int32 value to the field name, creating the field.
	status_t AddInt32(const char* name, int32 value);
	// Appends a uint32 value to the field name, creating the field.
	status_t AddUInt32(const char* name, uint32 value);
	// Appends an int64 value to the field name, creating the field.
	status_t AddInt64(const char* name, int64 value);
	// Appends a uint64 value to the field name, creating the field.
	status_t AddUInt64(const char* name, uint64 value);
	// Appends a bool value to the field name, creating the field.
	status_t AddBool(const char* name, bool value);
	// Appends a float value to the field name, creating the field.
	status_t AddFloat(const char* name, float value);
	// Appends a double value to the field name, creating the field.
	status_t AddDouble(const char* name, double value);
	// Appends a pointer value to the field name, creating the field.
	status_t AddPointer(const char* name, const void* pointer);
	// Appends a messenger value to the field name, creating the field.
	status_t AddMessenger(const char* name, BMessenger messenger);
	// Appends an entry_ref value to the field name, creating the field.
	status_t AddRef(const char* name, const entry_ref* ref);
	// Appends a message value to the field name, creating the field.
	status_t AddMessage(const char* name, const BMessage* message);
	// Appends count values of numBytes each (or one value) of this type to the field name.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	                 bool isFixedSize = true, int32 count = 1);

	// Removing data
	// Removes the index-th value of the field name, and the field with its last value.
	status_t RemoveData(const char* name, int32 index = 0);
	// Removes the field name with all its values.
	status_t RemoveName(const char* name);
	// Removes every field; the command stays.
	status_t MakeEmpty();

	// Finding data
	// Copies the first BRect value of the field name; B_OK only when it exists with that type.
	status_t FindRect(const char* name, BRect* rect) const;
	// Copies the index-th BRect value of the field name; B_OK only when it exists with that type.
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	// Copies the first BPoint value of the field name; B_OK only when it exists with that type.
	status_t FindPoint(const char* name, BPoint* point) const;
	// Copies the index-th BPoint value of the field name; B_OK only when it exists with that type.
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	// Copies the first string value of the field name (a pointer into the message, valid while it
	// is unchanged); B_OK only when it exists with that type.
	status_t FindString(const char* name, const char** string) const;
	// Copies the index-th string value of the field name (a pointer into the message, valid while
	// it is unchanged); B_OK only when it exists with that type.
	status_t FindString(const char* name, int32 index, const char** string) const;
	// Copies the first string value of the field name; B_OK only when it exists with that type.
	status_t FindString(const char* name, BString* string) const;
	// Copies the index-th string value of the field name; B_OK only when it exists with that type.
	status_t FindString(const char* name, int32 index, BString* string) const;
	// Copies the first int8 value of the field name; B_OK only when it exists with that type.
	status_t FindInt8(const char* name, int8* value) const;
	// Copies the index-th int8 value of the field name; B_OK only when it exists with that type.
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	// Copies the first uint8 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt8(const char* name, uint8* value) const;
	// Copies the index-th uint8 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	// Copies the first int16 value of the field name; B_OK only when it exists with that type.
	status_t FindInt16(const char* name, int16* value) const;
	// Copies the index-th int16 value of the field name; B_OK only when it exists with that type.
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	// Copies the first uint16 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt16(const char* name, uint16* value) const;
	// Copies the index-th uint16 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	// Copies the first int32 value of the field name; B_OK only when it exists with that type.
	status_t FindInt32(const char* name, int32* value) const;
	// Copies the index-th int32 value of the field name; B_OK only when it exists with that type.
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	// Copies the first uint32 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt32(const char* name, uint32* value) const;
	// Copies the index-th uint32 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	// Copies the first int64 value of the field name; B_OK only when it exists with that type.
	status_t FindInt64(const char* name, int64* value) const;
	// Copies the index-th int64 value of the field name; B_OK only when it exists with that type.
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	// Copies the first uint64 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt64(const char* name, uint64* value) const;
	// Copies the index-th uint64 value of the field name; B_OK only when it exists with that type.
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	// Copies the first bool value of the field name; B_OK only when it exists with that type.
	status_t FindBool(const char* name, bool* value) const;
	// Copies the index-th bool value of the field name; B_OK only when it exists with that type.
	status_t FindBool(const char* name, int32 index, bool* value) const;
	// Copies the first float value of the field name; B_OK only when it exists with that type.
	status_t FindFloat(const char* name, float* value) const;
	// Copies the index-th float value of the field name; B_OK only when it exists with that type.
	status_t FindFloat(const char* name, int32 index, float* value) const;
	// Copies the first double value of the field name; B_OK only when it exists with that type.
	status_t FindDouble(const char* name, double* value) const;
	// Copies the index-th double value of the field name; B_OK only when it exists with that type.
	status_t FindDouble(const char* name, int32 index, double* value) const;
	// Copies the first pointer value of the field name; B_OK only when it exists with that type.
	status_t FindPointer(const char* name, void** pointer) const;
	// Copies the index-th pointer value of the field name; B_OK only when it exists with that type.
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	// Copies the first messenger value of the field name; B_OK only when it exists with that type.
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	// Copies the index-th messenger value of the field name; B_OK only when it exists with that
	// type.
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	// Copies the first entry_ref value of the field name; B_OK only when it exists with that type.
	status_t FindRef(const char* name, entry_ref* ref) const;
	// Copies the index-th entry_ref value of the field name; B_OK only when it exists with that
	// type.
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	// Copies the first message value of the field name; B_OK only when it exists with that type.
	status_t FindMessage(const char* name, BMessage* message) const;
	// Copies the index-th message value of the field name; B_OK only when it exists with that type.
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	// A pointer to the first value of the field name and type, and its size; valid while the
	// message is unchanged.
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	// A pointer to the index-th value of the field name and type, and its size; valid while the
	// message is unchanged.
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
	                  ssize_t* numBytes) const;

	// Replacing data
	// Replaces the first BRect value of the field name.
	status_t ReplaceRect(const char* name, BRect rect);
	// Replaces the index-th BRect value of the field name.
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	// Replaces the first BPoint value of the field name.
	status_t ReplacePoint(const char* name, BPoint point);
	// Replaces the index-th BPoint value of the field name.
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	// Replaces the first string value of the field name.
	status_t ReplaceString(const char* name, const char* string);
	// Replaces the index-th string value of the field name.
	status_t ReplaceString(const char* name, int32 index, const char* string);
	// Replaces the first string value of the field name.
	status_t ReplaceString(const char* name, const BString& string);
	// Replaces the index-th string value of the field name.
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	// Replaces the first int8 value of the field name.
	status_t ReplaceInt8(const char* name, int8 value);
	// Replaces the index-th int8 value of the field name.
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	// Replaces the first uint8 value of the field name.
	status_t ReplaceUInt8(const char* name, uint8 value);
	// Replaces the index-th uint8 value of the field name.
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	// Replaces the first int16 value of the field name.
	status_t ReplaceInt16(const char* name, int16 value);
	// Replaces the index-th int16 value of the field name.
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	// Replaces the first uint16 value of the field name.
	status_t ReplaceUInt16(const char* name, uint16 value);
	// Replaces the index-th uint16 value of the field name.
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	// Replaces the first int32 value of the field name.
	status_t ReplaceInt32(const char* name, int32 value);
	// Replaces the index-th int32 value of the field name.
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	// Replaces the first uint32 value of the field name.
	status_t ReplaceUInt32(const char* name, uint32 value);
	// Replaces the index-th uint32 value of the field name.
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	// Replaces the first int64 value of the field name.
	status_t ReplaceInt64(const char* name, int64 value);
	// Replaces the index-th int64 value of the field name.
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	// Replaces the first uint64 value of the field name.
	status_t ReplaceUInt64(const char* name, uint64 value);
	// Replaces the index-th uint64 value of the field name.
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	// Replaces the first bool value of the field name.
	status_t ReplaceBool(const char* name, bool value);
	// Replaces the index-th bool value of the field name.
	status_t ReplaceBool(const char* name, int32 index, bool value);
	// Replaces the first float value of the field name.
	status_t ReplaceFloat(const char* name, float value);
	// Replaces the index-th float value of the field name.
	status_t ReplaceFloat(const char* name, int32 index, float value);
	// Replaces the first double value of the field name.
	status_t ReplaceDouble(const char* name, double value);
	// Replaces the index-th double value of the field name.
	status_t ReplaceDouble(const char* name, int32 index, double value);
	// Replaces the first pointer value of the field name.
	status_t ReplacePointer(const char* name, const void* pointer);
	// Replaces the index-th pointer value of the field name.
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	// Replaces the first messenger value of the field name.
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	// Replaces the index-th messenger value of the field name.
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	// Replaces the first entry_ref value of the field name.
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	// Replaces the index-th entry_ref value of the field name.
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	// Replaces the first message value of the field name.
	status_t ReplaceMessage(const char* name, const BMessage* message);
	// Replaces the index-th message value of the field name.
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	// Replaces the first value of the field name and type.
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	// Replaces the index-th value of the field name and type.
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
	                     ssize_t numBytes);

	// Presence
	// True when both messages hold the same fields and values; nested messages are compared when
	// deep.
	bool HasSameData(const BMessage& other, bool ignoreFieldOrder = true, bool deep = false) const;
	// True when the field name holds a BRect value at index.
	bool HasRect(const char* name, int32 index = 0) const;
	// True when the field name holds a BPoint value at index.
	bool HasPoint(const char* name, int32 index = 0) const;
	// True when the field name holds a string value at index.
	bool HasString(const char* name, int32 index = 0) const;
	// True when the field name holds an int8 value at index.
	bool HasInt8(const char* name, int32 index = 0) const;
	// True when the field name holds a uint8 value at index.
	bool HasUInt8(const char* name, int32 index = 0) const;
	// True when the field name holds an int16 value at index.
	bool HasInt16(const char* name, int32 index = 0) const;
	// True when the field name holds a uint16 value at index.
	bool HasUInt16(const char* name, int32 index = 0) const;
	// True when the field name holds an int32 value at index.
	bool HasInt32(const char* name, int32 index = 0) const;
	// True when the field name holds a uint32 value at index.
	bool HasUInt32(const char* name, int32 index = 0) const;
	// True when the field name holds an int64 value at index.
	bool HasInt64(const char* name, int32 index = 0) const;
	// True when the field name holds a uint64 value at index.
	bool HasUInt64(const char* name, int32 index = 0) const;
	// True when the field name holds a bool value at index.
	bool HasBool(const char* name, int32 index = 0) const;
	// True when the field name holds a float value at index.
	bool HasFloat(const char* name, int32 index = 0) const;
	// True when the field name holds a double value at index.
	bool HasDouble(const char* name, int32 index = 0) const;
	// True when the field name holds a pointer value at index.
	bool HasPointer(const char* name, int32 index = 0) const;
	// True when the field name holds a messenger value at index.
	bool HasMessenger(const char* name, int32 index = 0) const;
	// True when the field name holds an entry_ref value at index.
	bool HasRef(const char* name, int32 index = 0) const;
	// True when the field name holds a message value at index.
	bool HasMessage(const char* name, int32 index = 0) const;
	// True when the field name holds a value of this type at index.
	bool HasData(const char* name, type_code type, int32 index = 0) const;

	// Value-returning lookups: the value, or a zero value / NULL when missing.
	const char* FindString(const char* name, int32 index = 0) const;
	// The index-th int8 value of the field name, or 0 when there is none.
	int8 FindInt8(const char* name, int32 index = 0) const;
	// The index-th int16 value of the field name, or 0 when there is none.
	int16 FindInt16(const char* name, int32 index = 0) const;
	// The index-th int32 value of the field name, or 0 when there is none.
	int32 FindInt32(const char* name, int32 index = 0) const;
	// The index-th int64 value of the field name, or 0 when there is none.
	int64 FindInt64(const char* name, int32 index = 0) const;
	// The index-th bool value of the field name, or false when there is none.
	bool FindBool(const char* name, int32 index = 0) const;
	// The index-th float value of the field name, or 0 when there is none.
	float FindFloat(const char* name, int32 index = 0) const;
	// The index-th double value of the field name, or 0 when there is none.
	double FindDouble(const char* name, int32 index = 0) const;

	// Getters with defaults
	// The first string of the field name, or defaultValue when there is none.
	const char* GetString(const char* name, const char* defaultValue = NULL) const;
	// The string value of the field name (the index-th one), or defaultValue when there is none.
	const char* GetString(const char* name, int32 index, const char* defaultValue) const;
	// The int32 value of the field name (the first one), or defaultValue when there is none.
	int32 GetInt32(const char* name, int32 defaultValue) const;
	// The int32 value of the field name (the index-th one), or defaultValue when there is none.
	int32 GetInt32(const char* name, int32 index, int32 defaultValue) const;
	// The bool value of the field name (the first one), or defaultValue when there is none.
	bool GetBool(const char* name, bool defaultValue = false) const;
	// The float value of the field name (the first one), or defaultValue when there is none.
	float GetFloat(const char* name, float defaultValue) const;

private:
	friend class BLooper;
	friend class BMessenger;
	friend class BHandler;
	friend struct BPrivate::MessageDelivery;
	friend struct BPrivate::MessageCodec;

	static constexpr int32 kSpecifierUnset = -2;

	void _CopyFieldsFrom(const BMessage& other);
	// Called by the destructor and by assignment: a message that its sender
	// waits on and that is dropped unanswered sends B_NO_REPLY, so the
	// sender never waits forever. Lives with the messaging code.
	void _ReleaseDelivery();

	BPrivate::MessageFields* fFields;
	// The current specifier; kSpecifierUnset means the newest one, so that a
	// message rebuilt from its flattened form resolves from the start.
	int32 fCurrentSpecifier;
	// Delivery bookkeeping owned by the messaging code (MessageDelivery.h);
	// NULL for a message that was never sent. Copies never carry it.
	BPrivate::MessageDelivery* fDelivery;
};

// Prints a four-character code readably ('CSTR' -> "CSTR").
void format_type_code(uint32 code, char buffer[12]);
