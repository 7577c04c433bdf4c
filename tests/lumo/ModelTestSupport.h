#pragma once

// Shared by the model and list manager tests: a model served by a looper of
// its own, watchers that keep copies of their notices, and helpers to look
// at messages.

#include <LumoModel.h>

#include <Alert.h>
#include <AppDefs.h>
#include <FindDirectory.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>

#include "MessageInbox.h"
#include "WindowTestFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace modeltest {

using namespace platform::testing;

inline std::string Flat(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
	return bytes;
}

// Names of all fields in the order the message keeps them.
inline std::vector<std::string> FieldNames(const BMessage& message)
{
	std::vector<std::string> names;
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
		names.push_back(name);
	return names;
}

inline int32 NoticeCode(const BMessage& notice)
{
	return notice.GetInt32(B_OBSERVE_WHAT_CHANGE, 0);
}

inline BMessage Value(const char* text)
{
	BMessage value('valu');
	value.AddString("text", text);
	return value;
}

inline BMessage Entries(std::initializer_list<const char*> names)
{
	BMessage entries;
	for (const char* name : names) {
		BMessage value = Value(name);
		entries.AddMessage(name, &value);
	}
	return entries;
}

inline std::string SettingsPath(const std::string& leaf)
{
	BPath path;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	return std::string(path.Path()) + "/" + leaf;
}

inline bool WaitUntil(const std::function<bool()>& condition, bigtime_t timeout = 5000000)
{
	const bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() >= deadline)
			return false;
		snooze(2000);
	}
	return true;
}

// A looper that watches a model and files every message it receives.
class Watcher : public InboxLooper
{
public:
	Watcher() : InboxLooper(&fInbox) { Run(); }

	void Watch(const BMessenger& model) { ASSERT_EQ(StartWatchingAll(model), B_OK); }
	// Notices since the last call, in arrival order.
	std::vector<BMessage> Notices() { return fInbox.Take(B_OBSERVER_NOTICE_CHANGE); }

	MessageInbox fInbox;
};

class ModelFixture : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		SetAlertsAnsweredByTests(true);
		fModelLooper = new BLooper("model looper");
		fModelLooper->Run();
	}

	void TearDown() override
	{
		WaitUntil([] { return FindAlert(NULL, 0) == NULL; }, 1000000);
		for (int32 i = 0; i < 5; i++) {
			BAlert* alert = FindAlert(NULL, 0);
			if (alert == NULL)
				break;
			ADD_FAILURE() << "an alert was left open: " << AlertText(alert);
			PressAlertButton(alert, 0);
			WaitUntil([alert] { return FindAlert(NULL, 0) != alert; });
		}
		for (Watcher* watcher : fWatchers) {
			if (watcher->Lock())
				watcher->Quit();
		}
		if (fModelLooper->Lock()) {
			for (BHandler* model : fModels) {
				fModelLooper->RemoveHandler(model);
				delete model;
			}
			fModelLooper->Quit();
		}
		WindowTestFixture::TearDown();
	}

	// The model is served by the fixture's looper and deleted with it.
	template <typename Model> Model* Serve(Model* model)
	{
		fModelLooper->Lock();
		fModelLooper->AddHandler(model);
		fModelLooper->Unlock();
		fModels.push_back(model);
		return model;
	}

	// Takes a model out of its looper and deletes it, as an application that
	// ends it early would.
	void Retire(BHandler* model)
	{
		fModelLooper->Lock();
		fModelLooper->RemoveHandler(model);
		delete model;
		fModelLooper->Unlock();
		fModels.erase(std::find(fModels.begin(), fModels.end(), model));
	}

	Watcher* NewWatcher(BHandler* model)
	{
		Watcher* watcher = new Watcher();
		fWatchers.push_back(watcher);
		watcher->Watch(BMessenger(model));
		return watcher;
	}

	static void Send(BHandler* model, BMessage message)
	{
		ASSERT_EQ(BMessenger(model).SendMessage(&message), B_OK);
	}

	// The model's data as its Archive gives it, read in its looper's lock.
	BMessage DataOf(LumoModel* model)
	{
		BMessage data;
		fModelLooper->Lock();
		model->Archive(&data, true);
		fModelLooper->Unlock();
		return data;
	}

	// Waits for the model's alert, checks what it says and presses "Ok".
	static void AnswerAlert(const std::string& title, const std::string& text)
	{
		BAlert* alert = FindAlert(title.c_str());
		ASSERT_NE(alert, nullptr) << "no alert titled " << title;
		EXPECT_EQ(AlertText(alert), text);
		ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
		WaitUntil([alert] { return FindAlert(NULL, 0) != alert; });
	}

	BLooper* fModelLooper = NULL;
	std::vector<BHandler*> fModels;
	std::vector<Watcher*> fWatchers;
};

} // namespace modeltest
