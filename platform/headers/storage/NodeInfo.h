#pragma once

// The type and icons of a node.
//
// The type lives in the extended attribute "BEOS:TYPE" (as "user.BEOS:TYPE"
// on Linux) where the file system keeps attributes. A node without one
// gets a type guessed from what it is (a folder, a link, an executable) and
// from its name's extension, so GetType() answers for every file.
//
// Icons: a node's own icons are stored in "BEOS:L:STD_ICON" (32 x 32) and
// "BEOS:M:STD_ICON" (16 x 16) as B_CMAP8 pixels. GetTrackerIcon() gives the
// node's own icon, else one of a small built-in set chosen by type (folder,
// application, text, image, audio, document).

#include <Entry.h>
#include <Node.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BBitmap;

// Icon sizes in pixels.
enum icon_size
{
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

// What a preferred application is asked to do.
enum app_verb
{
	B_OPEN = 0
};

class BNodeInfo
{
public:
	BNodeInfo();
	// Works on node (not owned), which must stay open while this is used.
	BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	// Works on node from now on.
	status_t SetTo(BNode* node);
	// B_OK with an open node, B_NO_INIT otherwise.
	status_t InitCheck() const;

	// The node's type into `type` (B_MIME_TYPE_LENGTH bytes): the stored one,
	// else the guessed one.
	virtual status_t GetType(char* type) const;
	// Stores the type (NULL removes it); B_NOT_SUPPORTED where the file
	// system keeps no attributes, B_BAD_VALUE for a malformed type.
	virtual status_t SetType(const char* type);

	// The node's own icon of that size into icon, a bitmap of exactly that
	// size; B_ENTRY_NOT_FOUND when it has none, B_BAD_VALUE for a bitmap of
	// another size.
	virtual status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	// Stores icon (NULL removes it) as the node's own of that size.
	virtual status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);

	// The preferred application's signature, stored in "BEOS:PREF_APP";
	// B_ENTRY_NOT_FOUND without one.
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	// Stores the preferred application's signature (NULL removes it).
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

	// The icon a file browser shows: the node's own, else the built-in one for its type.
	status_t GetTrackerIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	// The same for the entry that ref names (a link: its target).
	static status_t GetTrackerIcon(const entry_ref* ref, BBitmap* icon,
	                               icon_size which = B_LARGE_ICON);

private:
	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

	BNode* fNode;
	status_t fCStatus;
};
