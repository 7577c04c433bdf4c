#include "LumoTreeModel.h"

#include "LumoTok.h"

#include <AppDefs.h>
#include <Debug.h>
#include <Errors.h>
#include <File.h>
#include <List.h>
#include <Messenger.h>
#include <OS.h>
#include <SafeFile.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

const char* const kEntry = "entry";
const char* const kIndicesArray = "indices_array";
const char* const kIndicesOfSibling = "indices_of_sibling";

void shouldNotBeHere()
{
	if (_rtDebugFlag)
		debugger("Should not be here");
}

// Scripts carry whole subtrees: the new node's for insertions, the tree for
// 'ckT1'. One message nests only so deep; deeper, the archive holds as many
// levels as fit, the nodes whose children were left out are added to `cut`,
// and the number of levels is returned (INT32_MAX when nothing was left out).
int32 archiveInPieces(const LumoMessageTreeNode* node, BMessage* into, BList* cut)
{
	if (node->Archive(into, true) == B_OK)
		return INT32_MAX;
	int32 levels = 48;
	while (node->archiveLevels(into, levels, cut) != B_OK && levels > 1) {
		cut->MakeEmpty();
		levels /= 2;
	}
	return levels;
}

// A new node from an insertion script's entry: its cells, and below it the
// children the entry holds.
LumoMessageTreeNode* nodeFromEntry(const BMessage& entry)
{
	BMessage cells;
	LumoMessageTreeNode::cellsOfArchive(entry, &cells);
	LumoMessageTreeNode* node = new LumoMessageTreeNode(cells);
	node->SetChildrenRec(&entry);
	return node;
}

// The script's "entry", or an empty message when it has none. False when it
// has one that is not a message: such a script is dropped.
bool readEntry(const BMessage* script, BMessage* entry)
{
	type_code type;
	int32 count;
	if (script->GetInfo(kEntry, &type, &count) != B_OK)
		return true;
	return type == B_MESSAGE_TYPE && script->FindMessage(kEntry, 0, entry) == B_OK;
}

} // namespace

// #pragma mark - LumoTreeModel

LumoTreeModel::LumoTreeModel() : fRoot(BMessage(kNewRootWhat)) {}

LumoTreeModel::~LumoTreeModel() {}

void LumoTreeModel::AddChildNode(LumoTreeNode* node, LumoTreeNode* parent)
{
	if (node == NULL)
		return;
	(parent != NULL ? parent : &fRoot)->AddChild(node);
}

void LumoTreeModel::InsertChildNodeAfter(LumoTreeNode* node, LumoTreeNode* parent,
                                         LumoTreeNode* after)
{
	if (node == NULL)
		return;
	(parent != NULL ? parent : &fRoot)->AddChildBeside(node, after);
	// Refused (the assertion was answered): the node is ours to free, unless
	// it still belongs to a sibling list elsewhere.
	if (node->Parent() == NULL && node->NextSibling() == NULL)
		delete node;
}

void LumoTreeModel::SetValueAt(const BMessage* cells, LumoMessageTreeNode* node)
{
	if (cells == NULL || node == NULL)
		return;
	node->SetAs(cells);
}

void LumoTreeModel::DestroyLeafAt(LumoTreeNode* node)
{
	if (node == NULL || node == &fRoot) {
		shouldNotBeHere();
		return;
	}
	if (node->FirstChild() != NULL)
		return;
	LumoTreeNode* parent = node->Parent();
	if (parent == NULL)
		return;
	parent->RemoveChild(node);
	// Still linked means it was not in its parent's list: deleting it would
	// take its siblings along.
	if (node->Parent() == NULL)
		delete node;
}

void LumoTreeModel::DestroySubTreeAt(LumoTreeNode* node)
{
	if (node == NULL || node == &fRoot) {
		shouldNotBeHere();
		return;
	}
	LumoTreeNode* parent = node->Parent();
	if (parent == NULL)
		return;
	parent->RemoveChild(node);
	if (node->Parent() == NULL)
		delete node;
}

void LumoTreeModel::SetRootAs(const BMessage* archive)
{
	// An archive without children may be the cells of a node of this tree,
	// which is about to go: only then is a copy needed, and a cheap one.
	BMessage copy;
	const BMessage* source = &copy;
	if (archive != NULL) {
		const char* name;
		type_code type;
		if (archive->GetInfo(B_MESSAGE_TYPE, 0, &name, &type) == B_OK)
			source = archive;
		else
			copy = *archive;
	}
	BMessage cells;
	LumoMessageTreeNode::cellsOfArchive(*source, &cells);
	fRoot.MakeEmpty();
	fRoot.SetChildrenRec(source);
	fRoot.SetAs(&cells);
}

LumoMessageTreeNode* LumoTreeModel::FindNodeWithPath(const BMessage* msg, const char* name)
{
	type_code type;
	int32 count;
	if (msg == NULL || name == NULL || msg->GetInfo(name, &type, &count) != B_OK)
		return &fRoot;
	if (type != B_INT32_TYPE)
		return NULL;
	LumoTreeNode* node = &fRoot;
	for (int32 i = 0; i < count; i++) {
		int32 index;
		if (msg->FindInt32(name, i, &index) != B_OK || index < 0)
			return NULL;
		LumoTreeNode* child = node->FirstChild();
		while (child != NULL && index > 0) {
			child = child->NextSibling();
			index--;
		}
		if (child == NULL)
			return NULL;
		node = child;
	}
	return dynamic_cast<LumoMessageTreeNode*>(node);
}

void LumoTreeModel::ApplyIncomingScript(int32 code, const BMessage* script,
                                        LumoMessageTreeNode** out)
{
	if (out != NULL)
		*out = NULL;
	if (script == NULL)
		return;

	// 1. The data, and the node the script points at.
	BMessage entry;
	if (!readEntry(script, &entry))
		return;
	LumoMessageTreeNode* pointed = FindNodeWithPath(script, kIndicesArray);
	if (pointed == NULL)
		return;

	// 2. Cells never hold message fields, whatever a script brings: an
	// insertion's become the new node's children, a new value drops them.
	if ((uint32)code == kLumoTreeSetValue)
		LumoMessageTreeNode::stripMessageFields(&entry);

	// 3. The operation, through the virtual table: a server broadcasts it.
	switch ((uint32)code) {
	case kLumoTreeAddChild: {
		LumoMessageTreeNode* node = nodeFromEntry(entry);
		AddChildNode(node, pointed);
		if (out != NULL)
			*out = node;
		break;
	}
	case kLumoTreeInsertAfter: {
		// Without a sibling the node goes first; a sibling that is named but
		// is not a child of the pointed node drops the script.
		LumoTreeNode* after = NULL;
		type_code type;
		if (script->GetInfo(kIndicesOfSibling, &type) == B_OK) {
			after = FindNodeWithPath(script, kIndicesOfSibling);
			if (after == NULL || after->Parent() != pointed)
				return;
		}
		LumoMessageTreeNode* node = nodeFromEntry(entry);
		InsertChildNodeAfter(node, pointed, after);
		if (out != NULL)
			*out = node;
		break;
	}
	case kLumoTreeSetValue:
		SetValueAt(&entry, pointed);
		if (out != NULL)
			*out = pointed;
		break;
	case kLumoTreeDestroyLeaf:
		DestroyLeafAt(pointed);
		break;
	case kLumoTreeDestroySubTree:
		DestroySubTreeAt(pointed);
		break;
	default:
		SetRootAs(&entry);
		break;
	}
}

// #pragma mark - LumoTreeModelServer

LumoTreeModelServer::LumoTreeModelServer(const char* path)
    : BHandler((const char*)NULL), LumoTreeModel()
{
	SetAsPersistencyOf(path);
}

LumoTreeModelServer::~LumoTreeModelServer()
{
	SaveToPersistentPath();
}

status_t LumoTreeModelServer::SaveToPersistentPath()
{
	const char* path = fPersistencyPath.Path();
	if (path == NULL)
		return B_OK;
	BMessage archive;
	status_t status = fForeignFile ? (status_t)B_NOT_A_MESSAGE : GetRoot()->Archive(&archive, true);
	if (status == B_OK)
		status = save_message_safely(path, archive);
	if (status != B_OK) {
		std::string text = "LumoTreeModelServer couldn't flatten itself to file <";
		text += path;
		text += ">";
		LumoTok::OkAlert(text.c_str(), strerror(status));
	}
	return status;
}

void LumoTreeModelServer::SetAsPersistencyOf(const char* path)
{
	fPersistencyPath.Unset();
	fForeignFile = false;
	if (path != NULL)
		fPersistencyPath.SetTo(path);
	if (fPersistencyPath.Path() != NULL)
		fForeignFile = loadFrom(fPersistencyPath.Path()) == B_NOT_A_MESSAGE;
}

void LumoTreeModelServer::SetAsFile(const char* path)
{
	loadFrom(path);
}

status_t LumoTreeModelServer::loadFrom(const char* path)
{
	// Missing or damaged files give an empty tree and are not reported.
	BMessage archive;
	status_t status = B_BAD_VALUE;
	if (path != NULL) {
		BFile file(path, B_READ_ONLY);
		status = file.InitCheck();
		if (status == B_OK)
			status = archive.Unflatten(&file);
	}
	if (status != B_OK) {
		archive.MakeEmpty();
		archive.what = 0;
	}
	SetRootAs(&archive);
	return status;
}

void LumoTreeModelServer::AddChildNode(LumoTreeNode* node, LumoTreeNode* parent)
{
	LumoTreeModel::AddChildNode(node, parent);
	if (node == NULL || !IsWatched())
		return;
	BMessage script;
	if (parent != NULL)
		parent->StorePathInto(&script, kIndicesArray);
	sendInsertion(kLumoTreeAddChild, node, &script);
}

void LumoTreeModelServer::InsertChildNodeAfter(LumoTreeNode* node, LumoTreeNode* parent,
                                               LumoTreeNode* after)
{
	if (node == NULL)
		return;
	// A refused insertion (a sibling of another parent) changes nothing to
	// announce, and may free the node.
	LumoTreeNode* into = parent != NULL ? parent : GetRoot();
	bool linked = node->NextSibling() == NULL && (after == NULL || after->Parent() == into);
	LumoTreeModel::InsertChildNodeAfter(node, parent, after);
	if (!linked || !IsWatched())
		return;
	BMessage script;
	if (parent != NULL)
		parent->StorePathInto(&script, kIndicesArray);
	if (after != NULL)
		after->StorePathInto(&script, kIndicesOfSibling);
	sendInsertion(kLumoTreeInsertAfter, node, &script);
}

void LumoTreeModelServer::sendInsertion(uint32 code, const LumoTreeNode* node, BMessage* script)
{
	BMessage entry;
	BList cut;
	int32 levels = INT32_MAX;
	const LumoMessageTreeNode* messageNode = dynamic_cast<const LumoMessageTreeNode*>(node);
	if (messageNode != NULL)
		levels = archiveInPieces(messageNode, &entry, &cut);
	script->AddMessage(kEntry, &entry);
	SendNotices(code, script);
	sendPieces(&cut, levels, NULL);
}

void LumoTreeModelServer::SetValueAt(const BMessage* cells, LumoMessageTreeNode* node)
{
	LumoTreeModel::SetValueAt(cells, node);
	if (cells == NULL || node == NULL || !IsWatched())
		return;
	BMessage script;
	node->StorePathInto(&script, kIndicesArray);
	script.AddMessage(kEntry, cells);
	SendNotices(kLumoTreeSetValue, &script);
}

void LumoTreeModelServer::DestroyLeafAt(LumoTreeNode* node)
{
	// The path as it was, before the node goes.
	const bool announce = node != NULL && IsWatched();
	BMessage script;
	if (announce)
		node->StorePathInto(&script, kIndicesArray);
	LumoTreeModel::DestroyLeafAt(node);
	if (announce)
		SendNotices(kLumoTreeDestroyLeaf, &script);
}

void LumoTreeModelServer::DestroySubTreeAt(LumoTreeNode* node)
{
	const bool announce = node != NULL && IsWatched();
	BMessage script;
	if (announce)
		node->StorePathInto(&script, kIndicesArray);
	LumoTreeModel::DestroySubTreeAt(node);
	if (announce)
		SendNotices(kLumoTreeDestroySubTree, &script);
}

void LumoTreeModelServer::SetRootAs(const BMessage* archive)
{
	if (!IsWatched()) {
		LumoTreeModel::SetRootAs(archive);
		return;
	}
	// Built first (the same notice as after), because the archive may be the
	// cells of a node that the change destroys.
	BMessage script;
	BMessage empty;
	script.AddMessage(kEntry, archive != NULL ? archive : &empty);
	LumoTreeModel::SetRootAs(archive);
	SendNotices(kLumoTreeSetRoot, &script);
}

void LumoTreeModelServer::sendWholeTree(BMessenger watcher)
{
	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, kLumoTreeSetRoot);
	BMessage archive;
	BList cut;
	int32 levels = archiveInPieces(GetRoot(), &archive, &cut);
	notice.AddMessage(kEntry, &archive);
	watcher.SendMessage(&notice, (BHandler*)NULL, B_INFINITE_TIMEOUT);
	sendPieces(&cut, levels, &watcher);
}

void LumoTreeModelServer::sendPieces(BList* cut, int32 levels, const BMessenger* watcher)
{
	// Parents first: each piece's node exists once the earlier ones are
	// applied. Pieces add their own cut nodes at the end of the list.
	for (int32 i = 0; i < cut->CountItems(); i++) {
		const LumoTreeNode* parent = static_cast<const LumoTreeNode*>(cut->ItemAt(i));
		BMessage path;
		parent->StorePathInto(&path, kIndicesArray);
		for (const LumoTreeNode* child = parent->FirstChild(); child != NULL;
		     child = child->NextSibling()) {
			const LumoMessageTreeNode* node = dynamic_cast<const LumoMessageTreeNode*>(child);
			if (node == NULL)
				break;
			BMessage entry;
			node->archiveLevels(&entry, levels - 1, cut);
			BMessage piece(path);
			piece.AddMessage(kEntry, &entry);
			if (watcher != NULL) {
				piece.what = B_OBSERVER_NOTICE_CHANGE;
				piece.AddInt32(B_OBSERVE_WHAT_CHANGE, kLumoTreeAddChild);
				watcher->SendMessage(&piece, (BHandler*)NULL, B_INFINITE_TIMEOUT);
			} else {
				SendNotices(kLumoTreeAddChild, &piece);
			}
		}
	}
}

void LumoTreeModelServer::MessageReceived(BMessage* msg)
{
	switch (msg->what) {
	case B_OBSERVER_START_WATCHING:
	case B_OBSERVER_START_WATCHING_ALT: {
		// The whole tree first; registering comes after, so every later
		// notice follows it.
		BMessenger watcher;
		if (msg->FindMessenger(B_OBSERVE_TARGET, &watcher) == B_OK)
			sendWholeTree(watcher);
		BHandler::MessageReceived(msg);
		break;
	}
	case kLumoTreeSetRoot:
	case kLumoTreeAddChild:
	case kLumoTreeInsertAfter:
	case kLumoTreeSetValue:
	case kLumoTreeDestroyLeaf:
	case kLumoTreeDestroySubTree:
		ApplyIncomingScript(msg->what, msg, NULL);
		break;
	default:
		BHandler::MessageReceived(msg);
		break;
	}
}
