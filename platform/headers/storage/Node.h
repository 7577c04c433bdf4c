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
	// The node with this inode on this device.
	node_ref(dev_t device, ino_t node);

	// True when device and inode are equal.
	bool operator==(const node_ref& other) const;
	// True when device or inode differ.
	bool operator!=(const node_ref& other) const;
	// An order among nodes, for sorted containers.
	bool operator<(const node_ref& other) const;

	// The device.
	dev_t device;
	// The inode on the device.
	ino_t node;
};

// An open node of any kind (file, directory). A symbolic link given by path
// is followed, so the node is the link's target.
class BNode : public BStatable
{
public:
	BNode();
	// Opens the node that ref names.
	BNode(const entry_ref* ref);
	// Opens the node of entry.
	BNode(const BEntry* entry);
	// Opens the node at path.
	BNode(const char* path);
	// Opens the node at path, relative to dir.
	BNode(const BDirectory* dir, const char* path);
	// Opens the same node again.
	BNode(const BNode& other);
	virtual ~BNode();

	// Opens the same node as other.
	BNode& operator=(const BNode& other);

	// B_OK when the node is open, else why not.
	status_t InitCheck() const;

	// Opens the node that ref names, closing the previous one.
	status_t SetTo(const entry_ref* ref);
	// Opens the node of entry, closing the previous one.
	status_t SetTo(const BEntry* entry);
	// Opens the node at path, closing the previous one.
	status_t SetTo(const char* path);
	// Opens the node at path relative to dir, closing the previous one.
	status_t SetTo(const BDirectory* dir, const char* path);
	// Closes the node.
	void Unset();

	// The stat of the node.
	virtual status_t GetStat(struct stat* st) const override;

	// Flushes the node's data to the device.
	status_t Sync();

	// Exclusive lock against other BNodes on the same node, in any process.
	// B_BUSY when someone else holds it.
	status_t Lock();
	// Releases the lock taken by Lock().
	status_t Unlock();

	// A new file descriptor for the node, owned by the caller; -1 on failure.
	int Dup();

	// True when both are open on the same node (or both are not open).
	bool operator==(const BNode& other) const;
	// True when they are open on different nodes.
	bool operator!=(const BNode& other) const;

protected:
	virtual status_t _SetStat(const struct stat& st, uint32 which) override;

	// Takes ownership of `fd` (closing any previous one) and makes the node
	// initialised with it.
	void _SetDescriptor(int fd);

	// The open descriptor, or -1.
	int fFd;
	// What InitCheck() reports.
	status_t fCStatus;

private:
	friend struct BPrivate::StorageAccess;

	bool fLocked;
};
