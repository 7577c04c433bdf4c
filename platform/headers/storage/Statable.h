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

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetNodeRef(node_ref* ref) const;

	status_t GetOwner(uid_t* owner) const;
	status_t SetOwner(uid_t owner);
	status_t GetGroup(gid_t* group) const;
	status_t SetGroup(gid_t group);
	// Permission bits only (mode & 07777).
	status_t GetPermissions(mode_t* permissions) const;
	status_t SetPermissions(mode_t permissions);
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	status_t SetModificationTime(time_t mtime);
	status_t GetAccessTime(time_t* atime) const;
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
