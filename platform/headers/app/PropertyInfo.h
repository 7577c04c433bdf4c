#pragma once

#include <SupportDefs.h>
#include <TypeConstants.h>

class BMessage;

// A table of the scripting properties a handler understands, as returned in
// the "messages" field of B_GET_SUPPORTED_SUITES replies.

struct compound_type
{
	struct field_pair
	{
		const char* name;
		type_code type;
	};
	field_pair pairs[5];
};

// One property: the commands (B_GET_PROPERTY...) and specifier forms it
// accepts, each list ended by 0; an empty list accepts any. A table of them
// ends with an entry whose name is NULL.
struct property_info
{
	const char* name;
	uint32 commands[10];
	uint32 specifiers[10];
	const char* usage;
	uint32 extra_data;
	uint32 types[10];
	compound_type ctypes[3];
	uint32 _reserved[10];
};

enum value_kind
{
	B_COMMAND_KIND = 0,
	B_TYPE_CODE_KIND = 1,
};

// A named value a handler understands (a command or a type code); a table
// ends with an entry whose name is NULL.
struct value_info
{
	const char* name;
	uint32 value;
	value_kind kind;
	const char* usage;
	uint32 extra_data;
	uint32 _reserved[10];
};

class BPropertyInfo
{
public:
	// Describes the tables (NULL-name terminated); they are not copied, and
	// freed on deletion only with freeOnDelete (as made by Unflatten()).
	BPropertyInfo(property_info* properties = NULL, value_info* values = NULL,
	              bool freeOnDelete = false);
	virtual ~BPropertyInfo();

	// The index in the table of the first property that matches: its name is
	// property, form is among its specifiers, and, for the message's last
	// specifier to resolve (index 0), its command is among its commands;
	// for earlier specifiers only entries accepting any command match. -1
	// when none does. data receives the entry's extra_data (a uint32).
	virtual int32 FindMatch(BMessage* message, int32 index, BMessage* specifier, int32 form,
	                        const char* property, void* data = NULL) const;

	// The flattened form is this platform's own (little-endian, counted
	// strings), of type B_PROPERTY_INFO_TYPE.
	virtual bool IsFixedSize() const;
	virtual type_code TypeCode() const;
	virtual ssize_t FlattenedSize() const;
	virtual status_t Flatten(void* buffer, ssize_t size) const;
	virtual bool AllowsTypeCode(type_code code) const;
	// Replaces the tables with the ones read from buffer (owned then).
	virtual status_t Unflatten(type_code code, const void* buffer, ssize_t size);

	const property_info* Properties() const;
	const value_info* Values() const;
	int32 CountProperties() const;
	int32 CountValues() const;
	// Prints the properties to standard output, for debugging.
	void PrintToStream() const;

private:
	BPropertyInfo(const BPropertyInfo&) = delete;
	BPropertyInfo& operator=(const BPropertyInfo&) = delete;

	void _FreeTables();

	property_info* fProperties;
	value_info* fValues;
	int32 fPropertyCount;
	int32 fValueCount;
	bool fFreeOnDelete;
};
