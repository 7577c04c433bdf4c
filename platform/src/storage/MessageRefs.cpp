// BMessage's entry_ref fields. They live with the storage kit because the
// encoding needs the ref's private directory path.
//
// A ref field value is, little-endian and without terminators:
//   uint64 device, uint64 directory inode,
//   uint32 name length, name bytes, uint32 path length, path bytes
// where the path is the directory's absolute path (length 0 when unknown)
// and a name of length 0 stands for a NULL name.

#include <Message.h>

#include <Entry.h>

#include "StorageInternal.h"

#include <cstring>
#include <string>

using namespace BPrivate;

namespace {

const size_t kFixedPart = 8 + 8 + 4 + 4;

void PutUInt(std::string* out, uint64 value, int bytes)
{
	for (int i = 0; i < bytes; i++)
		out->push_back(char(uint8(value >> (8 * i))));
}

uint64 GetUInt(const uint8* in, int bytes)
{
	uint64 value = 0;
	for (int i = 0; i < bytes; i++)
		value |= uint64(in[i]) << (8 * i);
	return value;
}

status_t EncodeRef(const entry_ref* ref, std::string* out)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const char* path = StorageAccess::RefDirectoryPath(*ref);
	size_t nameLength = ref->name != NULL ? strlen(ref->name) : 0;
	size_t pathLength = path != NULL ? strlen(path) : 0;
	if (nameLength >= B_FILE_NAME_LENGTH || pathLength >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	out->clear();
	out->reserve(kFixedPart + nameLength + pathLength);
	PutUInt(out, uint64(ref->device), 8);
	PutUInt(out, uint64(ref->directory), 8);
	PutUInt(out, nameLength, 4);
	out->append(ref->name != NULL ? ref->name : "", nameLength);
	PutUInt(out, pathLength, 4);
	out->append(path != NULL ? path : "", pathLength);
	return B_OK;
}

// Reads one length-prefixed string at `*offset`, advancing it.
bool ReadString(const uint8* data, size_t size, size_t* offset, size_t limit, std::string* string)
{
	if (size - *offset < 4)
		return false;
	uint64 length = GetUInt(data + *offset, 4);
	*offset += 4;
	if (length >= limit || length > size - *offset)
		return false;
	string->assign(reinterpret_cast<const char*>(data + *offset), size_t(length));
	*offset += size_t(length);
	return string->find('\0') == std::string::npos;
}

status_t DecodeRef(const void* data, ssize_t size, entry_ref* ref)
{
	if (data == NULL || size < ssize_t(kFixedPart))
		return B_BAD_DATA;
	const uint8* bytes = static_cast<const uint8*>(data);
	size_t offset = 16;
	std::string name, path;
	if (!ReadString(bytes, size_t(size), &offset, B_FILE_NAME_LENGTH, &name) ||
	    !ReadString(bytes, size_t(size), &offset, B_PATH_NAME_LENGTH, &path) ||
	    offset != size_t(size))
		return B_BAD_DATA;
	// Only what the kit itself would write: a single-component name and an
	// absolute directory path.
	if (name.find('/') != std::string::npos || name == ".." || (!path.empty() && path[0] != '/'))
		return B_BAD_DATA;

	entry_ref decoded(dev_t(GetUInt(bytes, 8)), ino_t(GetUInt(bytes + 8, 8)),
	                  name.empty() ? NULL : name.c_str());
	if ((!name.empty() && decoded.name == NULL) ||
	    StorageAccess::SetRefDirectoryPath(&decoded, path.empty() ? NULL : path.c_str()) != B_OK)
		return B_NO_MEMORY;
	*ref = decoded;
	return B_OK;
}

} // namespace

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	std::string encoded;
	status_t status = EncodeRef(ref, &encoded);
	if (status != B_OK)
		return status;
	return AddData(name, B_REF_TYPE, encoded.data(), ssize_t(encoded.size()), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const void* data = NULL;
	ssize_t size = 0;
	status_t status = FindData(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	return DecodeRef(data, size, ref);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	std::string encoded;
	status_t status = EncodeRef(ref, &encoded);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_REF_TYPE, index, encoded.data(), ssize_t(encoded.size()));
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}
