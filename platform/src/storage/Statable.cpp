/*
 * Reads and changes a node's stat data through two calls: GetStat() for reading and _SetStat() for
 * writing. Each getter calls GetStat() anew and copies out one field, keeping nothing between
 * calls, so two getters in a row may describe different states of the node. Each setter fills one
 * field of a zeroed struct stat and passes the kSet constant that names it.
 */
#include <Statable.h>

#include <Node.h>

#include <cstring>

BStatable::~BStatable() {}

// A failed GetStat() also gives false, so false alone does not prove that the node is of another
// kind.
bool BStatable::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	// Written only on success; after an error the caller's ref keeps its old value.
	if (status == B_OK)
		*ref = node_ref(st.st_dev, st.st_ino);
	return status;
}

// The getters differ only in the field they copy out.
#define STATABLE_GETTER(Name, Type, expression)                                                    \
	status_t BStatable::Name(Type* value) const                                                    \
	{                                                                                              \
		if (value == NULL)                                                                         \
			return B_BAD_VALUE;                                                                    \
		struct stat st;                                                                            \
		status_t status = GetStat(&st);                                                            \
		if (status == B_OK)                                                                        \
			*value = (expression);                                                                 \
		return status;                                                                             \
	}

// The mask in GetPermissions drops the file type and keeps the set-ID and sticky bits: a mode of
// 0100644 comes out as 0644.
STATABLE_GETTER(GetOwner, uid_t, st.st_uid)
STATABLE_GETTER(GetGroup, gid_t, st.st_gid)
STATABLE_GETTER(GetPermissions, mode_t, st.st_mode & 07777)
STATABLE_GETTER(GetSize, off_t, st.st_size)
STATABLE_GETTER(GetModificationTime, time_t, st.st_mtim.tv_sec)
STATABLE_GETTER(GetAccessTime, time_t, st.st_atim.tv_sec)

#undef STATABLE_GETTER

status_t BStatable::SetOwner(uid_t owner)
{
	struct stat st;
	memset(&st, 0, sizeof(st));
	st.st_uid = owner;
	return _SetStat(st, kSetOwner);
}

status_t BStatable::SetGroup(gid_t group)
{
	struct stat st;
	memset(&st, 0, sizeof(st));
	st.st_gid = group;
	return _SetStat(st, kSetGroup);
}

status_t BStatable::SetPermissions(mode_t permissions)
{
	struct stat st;
	memset(&st, 0, sizeof(st));
	// File type bits passed in by the caller are dropped: 0100755 becomes 0755.
	st.st_mode = permissions & 07777;
	return _SetStat(st, kSetPermissions);
}

status_t BStatable::SetModificationTime(time_t mtime)
{
	struct stat st;
	memset(&st, 0, sizeof(st));
	st.st_mtim.tv_sec = mtime;
	return _SetStat(st, kSetModificationTime);
}

status_t BStatable::SetAccessTime(time_t atime)
{
	struct stat st;
	memset(&st, 0, sizeof(st));
	st.st_atim.tv_sec = atime;
	return _SetStat(st, kSetAccessTime);
}
