#pragma once

#include <Statable.h>

class BDirectory;
class BEntry;
struct entry_ref;

namespace BPrivate {
struct StorageAccess;
} // namespace BPrivate

// Identifies a node by device and inode.
struct node_ref
{
	node_ref();
	node_ref(dev_t device, ino_t node);

	bool operator==(const node_ref& other) const;
	bool operator!=(const node_ref& other) const;
	bool operator<(const node_ref& other) const;

	dev_t device;
	ino_t node;
};

// An open node of any kind (file, directory). A symbolic link given by path
// is followed, so the node is the link's target.
class BNode : public BStatable
{
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& other);
	virtual ~BNode();

	BNode& operator=(const BNode& other);

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	virtual status_t GetStat(struct stat* st) const override;

	// Flushes the node's data to the device.
	status_t Sync();

	// Exclusive lock against other BNodes on the same node, in any process.
	// B_BUSY when someone else holds it.
	status_t Lock();
	status_t Unlock();

	// A new file descriptor for the node, owned by the caller; -1 on failure.
	int Dup();

	bool operator==(const BNode& other) const;
	bool operator!=(const BNode& other) const;

protected:
	virtual status_t _SetStat(const struct stat& st, uint32 which) override;

	// Takes ownership of `fd` (closing any previous one) and makes the node
	// initialised with it.
	void _SetDescriptor(int fd);

	int fFd;
	status_t fCStatus;

private:
	friend struct BPrivate::StorageAccess;

	bool fLocked;
};
