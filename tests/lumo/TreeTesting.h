#pragma once

// Shared by the tree view and tree editor tests: a tree server running in a
// looper of its own, trees written as outlines, and a LumoWindow that files
// the messages it gets.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "LumoTreeModel.h"
#include "LumoTreeNode.h"
#include "LumoWindow.h"
#include "PlatformTesting.h"

#include <mutex>
#include <string>
#include <vector>

// Cells with one string field "t".
inline BMessage TextCells(const char* text)
{
	BMessage cells;
	cells.AddString("t", text);
	return cells;
}

// "a(b c(d)) e": the "t" cell of every node below `parent`, children in
// parentheses.
inline std::string Outline(const LumoTreeNode* parent)
{
	std::string text;
	for (const LumoTreeNode* child = parent->FirstChild(); child != NULL;
	     child = child->NextSibling()) {
		if (!text.empty())
			text += " ";
		const LumoMessageTreeNode* node = dynamic_cast<const LumoMessageTreeNode*>(child);
		const char* t = node != NULL ? node->CollCells()->GetString("t", "?") : "?";
		text += t;
		if (child->FirstChild() != NULL)
			text += "(" + Outline(child) + ")";
	}
	return text;
}

// A tree server in a looper of its own, as an application runs it. Nodes
// can be added directly until Start().
class ServerHarness
{
public:
	ServerHarness() : fLooper(new BLooper("tree server")), fServer(new LumoTreeModelServer(NULL))
	{
		fLooper->AddHandler(fServer);
	}

	~ServerHarness() { Stop(); }

	// Before Start(): adds a node with text cells and returns it.
	LumoMessageTreeNode* Add(const char* text, LumoTreeNode* parent = NULL)
	{
		BMessage cells = TextCells(text);
		LumoMessageTreeNode* node = new LumoMessageTreeNode(cells);
		fServer->AddChildNode(node, parent);
		return node;
	}

	// root -> a -> {b, c}, c -> {d}, then e at the top level.
	void AddExampleTree()
	{
		LumoTreeNode* a = Add("a");
		Add("b", a);
		LumoTreeNode* c = Add("c", a);
		Add("d", c);
		Add("e");
	}

	void Start()
	{
		if (!fStarted) {
			fStarted = true;
			fLooper->Run();
		}
	}

	BMessenger Messenger() const { return BMessenger(fServer, fLooper); }
	LumoTreeModelServer* Server() const { return fServer; }

	// The server's tree as an outline, read in its own thread's lock.
	std::string Outline()
	{
		platform::testing::WaitForIdle();
		BAutolock lock(fLooper);
		return ::Outline(fServer->GetRoot());
	}

	// Runs a script through the server as a message.
	void Send(BMessage script)
	{
		Messenger().SendMessage(&script);
		platform::testing::WaitForIdle();
	}

	void Stop()
	{
		if (fLooper == NULL)
			return;
		if (!fStarted)
			fLooper->Run();
		fLooper->Lock();
		fLooper->RemoveHandler(fServer);
		delete fServer;
		fLooper->Quit();
		fLooper = NULL;
		fServer = NULL;
		platform::testing::WaitForIdle();
	}

private:
	BLooper* fLooper;
	LumoTreeModelServer* fServer;
	bool fStarted = false;
};

// A script addressed by path, e.g. Script('ckT5', {0, 1}).
inline BMessage Script(uint32 what, std::initializer_list<int32> path, const BMessage* entry = NULL)
{
	BMessage script(what);
	for (int32 index : path)
		script.AddInt32("indices_array", index);
	if (entry != NULL)
		script.AddMessage("entry", entry);
	return script;
}

// Every message a window handled, in order; filled by the window's thread
// and read by the test after WaitForIdle().
class MessageLog
{
public:
	void Add(const BMessage& message)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(message);
	}
	// All messages since the last call.
	std::vector<BMessage> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> taken;
		taken.swap(fMessages);
		return taken;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

inline size_t Count(const std::vector<BMessage>& messages, uint32 what)
{
	size_t count = 0;
	for (const BMessage& message : messages)
		count += message.what == what ? 1 : 0;
	return count;
}

// A LumoWindow that files every message it handles.
class LoggingLumoWindow : public LumoWindow
{
public:
	LoggingLumoWindow(MessageLog* log, const char* title)
	    : LumoWindow(title, true, NULL, 0), fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		fLog->Add(*message);
		LumoWindow::MessageReceived(message);
	}

private:
	MessageLog* fLog;
};

// A point of `view` in its window's coordinates.
inline BPoint InWindow(BView* view, BPoint point)
{
	BAutolock lock(view->Window());
	return view->Window()->ConvertFromScreen(view->ConvertToScreen(point));
}
