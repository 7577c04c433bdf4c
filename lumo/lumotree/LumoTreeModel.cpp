#include "LumoTreeModel.h"

#include "LumoTok.h"

#include <AppDefs.h>
#include <Debug.h>
#include <Errors.h>
#include <File.h>
#include <Messenger.h>
#include <OS.h>
#include <SafeFile.h>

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

// The cells of a node as insertion scripts carry them: its archive without
// children.
void cellsOf(const LumoTreeNode* node, BMessage* into)
{
	const LumoMessageTreeNode* messageNode = dynamic_cast<const LumoMessageTreeNode*>(node);
	if (messageNode != NULL)
		messageNode->Archive(into, false);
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
	// A copy first: the archive may be the root's own cells.
	BMessage copy;
	if (archive != NULL)
		copy = *archive;
	fRoot.MakeEmpty();
	fRoot.SetChildrenRec(&copy);
	LumoMessageTreeNode::stripMessageFields(&copy);
	fRoot.SetAs(&copy);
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

	// 2. Cells never hold message fields, whatever a script brings.
	switch ((uint32)code) {
	case kLumoTreeAddChild:
	case kLumoTreeInsertAfter:
	case kLumoTreeSetValue:
		LumoMessageTreeNode::stripMessageFields(&entry);
		break;
	default:
		break;
	}

	// 3. The operation, through the virtual table: a server broadcasts it.
	switch ((uint32)code) {
	case kLumoTreeAddChild: {
		LumoMessageTreeNode* node = new LumoMessageTreeNode(entry);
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
		LumoMessageTreeNode* node = new LumoMessageTreeNode(entry);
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
	if (node == NULL)
		return;
	LumoTreeModel::AddChildNode(node, parent);
	BMessage script;
	if (parent != NULL)
		parent->StorePathInto(&script, kIndicesArray);
	BMessage entry;
	cellsOf(node, &entry);
	script.AddMessage(kEntry, &entry);
	SendNotices(kLumoTreeAddChild, &script);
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
	if (!linked)
		return;
	BMessage script;
	if (parent != NULL)
		parent->StorePathInto(&script, kIndicesArray);
	if (after != NULL)
		after->StorePathInto(&script, kIndicesOfSibling);
	BMessage entry;
	cellsOf(node, &entry);
	script.AddMessage(kEntry, &entry);
	SendNotices(kLumoTreeInsertAfter, &script);
}

void LumoTreeModelServer::SetValueAt(const BMessage* cells, LumoMessageTreeNode* node)
{
	if (cells == NULL || node == NULL)
		return;
	LumoTreeModel::SetValueAt(cells, node);
	BMessage script;
	node->StorePathInto(&script, kIndicesArray);
	script.AddMessage(kEntry, cells);
	SendNotices(kLumoTreeSetValue, &script);
}

void LumoTreeModelServer::DestroyLeafAt(LumoTreeNode* node)
{
	BMessage script;
	if (node != NULL)
		node->StorePathInto(&script, kIndicesArray);
	LumoTreeModel::DestroyLeafAt(node);
	if (node != NULL)
		SendNotices(kLumoTreeDestroyLeaf, &script);
}

void LumoTreeModelServer::DestroySubTreeAt(LumoTreeNode* node)
{
	BMessage script;
	if (node != NULL)
		node->StorePathInto(&script, kIndicesArray);
	LumoTreeModel::DestroySubTreeAt(node);
	if (node != NULL)
		SendNotices(kLumoTreeDestroySubTree, &script);
}

void LumoTreeModelServer::SetRootAs(const BMessage* archive)
{
	BMessage copy;
	if (archive != NULL)
		copy = *archive;
	LumoTreeModel::SetRootAs(&copy);
	BMessage script;
	script.AddMessage(kEntry, &copy);
	SendNotices(kLumoTreeSetRoot, &script);
}

void LumoTreeModelServer::MessageReceived(BMessage* msg)
{
	switch (msg->what) {
	case B_OBSERVER_START_WATCHING:
	case B_OBSERVER_START_WATCHING_ALT: {
		// The whole tree first; registering comes after, so every later
		// notice follows it.
		BMessenger watcher;
		if (msg->FindMessenger(B_OBSERVE_TARGET, &watcher) == B_OK) {
			BMessage notice(B_OBSERVER_NOTICE_CHANGE);
			BMessage archive;
			GetRoot()->Archive(&archive, true);
			notice.AddMessage(kEntry, &archive);
			notice.AddInt32(B_OBSERVE_WHAT_CHANGE, kLumoTreeSetRoot);
			watcher.SendMessage(&notice, (BHandler*)NULL, B_INFINITE_TIMEOUT);
		}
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
