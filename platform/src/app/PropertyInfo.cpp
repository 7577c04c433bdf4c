/*
 * Describes the scriptable properties of an object in two tables, matches incoming requests
 * against them, and converts them to and from a flat byte form. The tables end with an entry whose
 * name is NULL, and their lengths are counted once at construction. Writer and Reader define the
 * byte form together, so their order of fields has to stay the same. fFreeOnDelete tells whether
 * the object owns the tables and their strings; tables read by Unflatten are always owned.
 */
#include <PropertyInfo.h>

#include <ByteOrder.h>
#include <Errors.h>
#include <Message.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Counts up to the entry without a name; a NULL table has none.
int32 countEntries(const property_info* table)
{
	int32 count = 0;
	while (table != NULL && table[count].name != NULL)
		count++;
	return count;
}

int32 countEntries(const value_info* table)
{
	int32 count = 0;
	while (table != NULL && table[count].name != NULL)
		count++;
	return count;
}

// A list of up to 10 codes ended by 0; an empty list accepts anything.
bool listAccepts(const uint32* list, uint32 code)
{
	if (list[0] == 0)
		return true;
	// A full list has no room for the closing 0, so the limit of 10 ends the loop instead.
	for (int32 i = 0; i < 10 && list[i] != 0; i++) {
		if (list[i] == code)
			return true;
	}
	return false;
}

class Writer
{
public:
	void Uint32(uint32 value)
	{
		value = B_HOST_TO_LENDIAN_INT32(value);
		fData.append(reinterpret_cast<const char*>(&value), sizeof(value));
	}
	void String(const char* string)
	{
		// NULL is written as a length of 0xffffffff, which keeps it apart from an empty string of
		// length 0. The text follows its length without a terminator: "Name" takes 4 + 4 = 8
		// bytes, NULL only 4.
		if (string == NULL) {
			Uint32(0xffffffff);
			return;
		}
		const uint32 length = uint32(strlen(string));
		Uint32(length);
		fData.append(string, length);
	}
	const std::string& Data() const { return fData; }

private:
	std::string fData;
};

class Reader
{
public:
	Reader(const char* data, size_t size) : fData(data), fSize(size) {}
	bool Uint32(uint32* value)
	{
		// fOffset never passes fSize, so the subtraction cannot wrap around. Comparing what is
		// left also avoids an overflow that adding to the offset could bring.
		if (fSize - fOffset < sizeof(uint32))
			return false;
		memcpy(value, fData + fOffset, sizeof(uint32));
		*value = B_LENDIAN_TO_HOST_INT32(*value);
		fOffset += sizeof(uint32);
		return true;
	}
	// A malloc'ed copy, or NULL for a NULL string.
	bool String(char** string)
	{
		uint32 length;
		if (!Uint32(&length))
			return false;
		*string = NULL;
		if (length == 0xffffffff)
			return true;
		// Checked before the allocation, so a damaged length cannot ask for more memory than the
		// input has bytes.
		if (fSize - fOffset < length)
			return false;
		*string = static_cast<char*>(malloc(length + 1));
		if (*string == NULL)
			return false;
		memcpy(*string, fData + fOffset, length);
		(*string)[length] = '\0';
		fOffset += length;
		return true;
	}

private:
	const char* fData;
	size_t fSize;
	size_t fOffset = 0;
};

// Writes the property count and entries, then the value count and entries. Unflatten reads the
// fields in this same order.
void writeTables(Writer& out, const property_info* properties, int32 propertyCount,
                 const value_info* values, int32 valueCount)
{
	out.Uint32(uint32(propertyCount));
	for (int32 i = 0; i < propertyCount; i++) {
		const property_info& info = properties[i];
		out.String(info.name);
		for (uint32 command : info.commands)
			out.Uint32(command);
		for (uint32 specifier : info.specifiers)
			out.Uint32(specifier);
		out.String(info.usage);
		out.Uint32(info.extra_data);
		for (uint32 type : info.types)
			out.Uint32(type);
	}
	out.Uint32(uint32(valueCount));
	for (int32 i = 0; i < valueCount; i++) {
		const value_info& info = values[i];
		out.String(info.name);
		out.Uint32(info.value);
		out.Uint32(uint32(info.kind));
		out.String(info.usage);
		out.Uint32(info.extra_data);
	}
}

} // namespace

BPropertyInfo::BPropertyInfo(property_info* properties, value_info* values, bool freeOnDelete)
    : fProperties(properties), fValues(values), fPropertyCount(countEntries(properties)),
      fValueCount(countEntries(values)), fFreeOnDelete(freeOnDelete)
{
}

BPropertyInfo::~BPropertyInfo()
{
	_FreeTables();
}

// Strings are released with free and the tables with delete[], so a caller who hands over
// ownership must have allocated them that way. The members are cleared in either case, which lets
// Unflatten fill them anew.
void BPropertyInfo::_FreeTables()
{
	if (fFreeOnDelete) {
		for (int32 i = 0; fProperties != NULL && i < fPropertyCount; i++) {
			free(const_cast<char*>(fProperties[i].name));
			free(const_cast<char*>(fProperties[i].usage));
		}
		for (int32 i = 0; fValues != NULL && i < fValueCount; i++) {
			free(const_cast<char*>(fValues[i].name));
			free(const_cast<char*>(fValues[i].usage));
		}
		delete[] fProperties;
		delete[] fValues;
	}
	fProperties = NULL;
	fValues = NULL;
	fPropertyCount = 0;
	fValueCount = 0;
}

// Returns the index of the first property that fits the name, the specifier form and the command,
// or -1. The position in the specifier stack decides how commands are checked.
int32 BPropertyInfo::FindMatch(BMessage* message, int32 index, BMessage*, int32 form,
                               const char* property, void* data) const
{
	if (message == NULL || property == NULL)
		return -1;
	for (int32 i = 0; i < fPropertyCount; i++) {
		const property_info& info = fProperties[i];
		if (strcmp(info.name, property) != 0 || !listAccepts(info.specifiers, uint32(form)))
			continue;
		// Earlier specifiers only lead on to another handler, whatever the command.
		if (index == 0 ? !listAccepts(info.commands, message->what) : info.commands[0] != 0)
			continue;
		// The caller's data must point to a uint32; it is written only on a match.
		if (data != NULL)
			*static_cast<uint32*>(data) = info.extra_data;
		return i;
	}
	return -1;
}

bool BPropertyInfo::IsFixedSize() const
{
	return false;
}

type_code BPropertyInfo::TypeCode() const
{
	return B_PROPERTY_INFO_TYPE;
}

bool BPropertyInfo::AllowsTypeCode(type_code code) const
{
	return code == B_PROPERTY_INFO_TYPE;
}

ssize_t BPropertyInfo::FlattenedSize() const
{
	// Measured by writing the tables out in full, so the result agrees with what Flatten copies.
	Writer out;
	writeTables(out, fProperties, fPropertyCount, fValues, fValueCount);
	return ssize_t(out.Data().size());
}

status_t BPropertyInfo::Flatten(void* buffer, ssize_t size) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	Writer out;
	writeTables(out, fProperties, fPropertyCount, fValues, fValueCount);
	if (size < ssize_t(out.Data().size()))
		return B_NO_MEMORY;
	memcpy(buffer, out.Data().data(), out.Data().size());
	return B_OK;
}

// Replaces the tables with those read from the buffer. A wrong type, a bad buffer or an impossible
// property count is refused before the old tables are touched; a later failure leaves the object
// empty.
status_t BPropertyInfo::Unflatten(type_code code, const void* buffer, ssize_t size)
{
	if (!AllowsTypeCode(code))
		return B_BAD_TYPE;
	if (buffer == NULL || size < 0)
		return B_BAD_VALUE;
	Reader in(static_cast<const char*>(buffer), size_t(size));
	uint32 propertyCount;
	// Each entry takes at least 35 words: a count beyond that is corrupt.
	if (!in.Uint32(&propertyCount) || propertyCount > uint32(size) / 4)
		return B_BAD_DATA;

	// Must come before the flag is set, because it goes by the old flag: tables that belong to the
	// caller are only forgotten, not freed.
	_FreeTables();
	fFreeOnDelete = true;
	// One entry more than needed, zeroed, so the table ends with a NULL name like one written by
	// hand.
	fProperties = new property_info[propertyCount + 1]();
	status_t status = B_OK;
	for (uint32 i = 0; i < propertyCount && status == B_OK; i++) {
		property_info& info = fProperties[i];
		char* name = NULL;
		char* usage = NULL;
		bool ok = in.String(&name);
		info.name = name;
		// Raised before the rest of the entry is read, so that _FreeTables also releases the
		// strings of an entry that breaks off halfway.
		fPropertyCount = int32(i + 1);
		// Once a read has failed, ok skips the remaining ones. The usage pointer then stays NULL,
		// which free accepts.
		for (uint32& command : info.commands)
			ok = ok && in.Uint32(&command);
		for (uint32& specifier : info.specifiers)
			ok = ok && in.Uint32(&specifier);
		ok = ok && in.String(&usage);
		info.usage = usage;
		ok = ok && in.Uint32(&info.extra_data);
		for (uint32& type : info.types)
			ok = ok && in.Uint32(&type);
		// An entry without a name would end the table early for anyone walking it, so it is
		// treated as damaged data.
		if (!ok || name == NULL)
			status = B_BAD_DATA;
	}
	uint32 valueCount = 0;
	if (status == B_OK && (!in.Uint32(&valueCount) || valueCount > uint32(size) / 4))
		status = B_BAD_DATA;
	if (status == B_OK) {
		fValues = new value_info[valueCount + 1]();
		for (uint32 i = 0; i < valueCount && status == B_OK; i++) {
			value_info& info = fValues[i];
			char* name = NULL;
			char* usage = NULL;
			uint32 kind = 0;
			bool ok = in.String(&name);
			info.name = name;
			fValueCount = int32(i + 1);
			ok = ok && in.Uint32(&info.value) && in.Uint32(&kind) && in.String(&usage);
			info.kind = value_kind(kind);
			info.usage = usage;
			ok = ok && in.Uint32(&info.extra_data);
			if (!ok || name == NULL)
				status = B_BAD_DATA;
		}
	}
	// Releases what was read so far, including the entry that failed.
	if (status != B_OK)
		_FreeTables();
	return status;
}

const property_info* BPropertyInfo::Properties() const
{
	return fProperties;
}

const value_info* BPropertyInfo::Values() const
{
	return fValues;
}

int32 BPropertyInfo::CountProperties() const
{
	return fPropertyCount;
}

int32 BPropertyInfo::CountValues() const
{
	return fValueCount;
}

void BPropertyInfo::PrintToStream() const
{
	for (int32 i = 0; i < fPropertyCount; i++) {
		const property_info& info = fProperties[i];
		printf("%-20s %s\n", info.name, info.usage != NULL ? info.usage : "");
	}
}
