#pragma once

#include <StorageDefs.h>

#include <ctime>

struct node_ref;

// Something with a stat structure: a node or an entry. The getters read a
// fresh stat each time; the setters change the node on disk.
class BStatable
{
public:
	virtual ~BStatable();

	// The stat structure of the node or entry.
	virtual status_t GetStat(struct stat* st) const = 0;

	// True for a regular file.
	bool IsFile() const;
	// True for a directory.
	bool IsDirectory() const;
	// True for a symbolic link (an entry that is not followed).
	bool IsSymLink() const;

	// The device and inode.
	status_t GetNodeRef(node_ref* ref) const;

	// The owner's user id.
	status_t GetOwner(uid_t* owner) const;
	// Changes the owner.
	status_t SetOwner(uid_t owner);
	// The group id.
	status_t GetGroup(gid_t* group) const;
	// Changes the group.
	status_t SetGroup(gid_t group);
	// Permission bits only (mode & 07777).
	status_t GetPermissions(mode_t* permissions) const;
	// Changes the permission bits.
	status_t SetPermissions(mode_t permissions);
	// The size in bytes.
	status_t GetSize(off_t* size) const;
	// The time of the last change to the data.
	status_t GetModificationTime(time_t* mtime) const;
	// Sets the time of the last change to the data.
	status_t SetModificationTime(time_t mtime);
	// The time of the last access.
	status_t GetAccessTime(time_t* atime) const;
	// Sets the time of the last access.
	status_t SetAccessTime(time_t atime);

protected:
	enum
	{
		kSetOwner = 0x01,
		kSetGroup = 0x02,
		kSetPermissions = 0x04,
		kSetModificationTime = 0x08,
		kSetAccessTime = 0x10,
	};

	// Applies the fields of `st` that `which` names (one kSet... value).
	virtual status_t _SetStat(const struct stat& st, uint32 which) = 0;
};
