#pragma once

// What the pop-up tests share: a window that files the messages it gets,
// scratch folders with a picture of everything in them, file helpers, a
// limit on file sizes that makes every save fail, and a fixture that
// answers alerts left open.

#include <File.h>
#include <LumoBox.h>
#include <LumoWindow.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>

#include "MessageInbox.h"
#include "PlatformTesting.h"
#include "WindowTestFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pup_testing {

namespace fs = std::filesystem;
using namespace platform::testing;

// Runs `hook` for the commands it claims (true), files every message.
class PupWindow : public LumoWindow
{
public:
	PupWindow(MessageInbox* inbox, const char* title = "pups")
	    : LumoWindow(title, false, NULL, 0), fInbox(inbox)
	{
	}

	void SetHook(std::function<bool(BMessage*)> hook) { fHook = std::move(hook); }

	void MessageReceived(BMessage* message) override
	{
		fInbox->Add(*message);
		if (fHook && fHook(message))
			return;
		LumoWindow::MessageReceived(message);
	}

private:
	MessageInbox* fInbox;
	std::function<bool(BMessage*)> fHook;
};

// Calls f with the window locked.
template <typename F> auto Locked(BWindow* window, F f) -> decltype(f())
{
	struct Unlocker
	{
		BWindow* window;
		~Unlocker() { window->Unlock(); }
	};
	EXPECT_TRUE(window->Lock());
	Unlocker unlocker{window};
	return f();
}

inline std::vector<std::string> LabelsOf(BMenu* menu)
{
	std::vector<std::string> labels;
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++)
		labels.push_back(item->Label() != NULL ? item->Label() : "");
	return labels;
}

// A fresh folder per test below the process's private TMPDIR.
inline fs::path ScratchFolder()
{
	const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
	std::string name = std::string(info->test_suite_name()) + "." + info->name();
	for (char& c : name) {
		if (c == '/')
			c = '_';
	}
	const char* temp = getenv("TMPDIR");
	fs::path folder = fs::path(temp != NULL ? temp : "/tmp") / "pups" / name;
	fs::remove_all(folder);
	fs::create_directories(folder);
	return folder;
}

inline std::string ReadBytes(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

inline std::string Flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	message.Flatten(bytes.data(), bytes.size());
	return bytes;
}

// B_OK and the message when the file holds exactly one flattened message.
inline status_t ReadMessage(const fs::path& path, BMessage* message)
{
	BFile file(path.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	return message->Unflatten(&file);
}

// Every entry below root: its relative path, and what it is with its content
// (a file's bytes, a link's target), so one comparison shows any change.
inline std::map<std::string, std::string> Snapshot(const fs::path& root)
{
	std::map<std::string, std::string> entries;
	for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
	     ++it) {
		const fs::path& path = it->path();
		std::string key = path.lexically_relative(root).string();
		if (fs::is_symlink(fs::symlink_status(path)))
			entries[key] = "link -> " + fs::read_symlink(path).string();
		else if (fs::is_directory(fs::symlink_status(path)))
			entries[key] = "folder";
		else
			entries[key] = "file " + ReadBytes(path);
	}
	return entries;
}

// While alive, every write that would make a file grow fails (EFBIG), for
// this process's threads alike: a full disk without filling one. Root is
// bound by it too, unlike a read-only folder.
class FileSizeLimit
{
public:
	FileSizeLimit()
	{
		fOldHandler = signal(SIGXFSZ, SIG_IGN);
		getrlimit(RLIMIT_FSIZE, &fOld);
		struct rlimit none = fOld;
		none.rlim_cur = 0;
		fActive = setrlimit(RLIMIT_FSIZE, &none) == 0;
	}
	~FileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &fOld);
		signal(SIGXFSZ, fOldHandler);
	}
	bool Active() const { return fActive; }

private:
	struct rlimit fOld;
	void (*fOldHandler)(int);
	bool fActive = false;
};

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

// Presses "Ok" of the alert with this title and checks its text.
inline void AnswerOkAlert(const char* title, const std::string& text)
{
	BAlert* alert = FindAlert(title);
	ASSERT_NE(alert, nullptr) << "no alert titled " << title;
	EXPECT_EQ(AlertText(alert), text);
	ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
	WaitUntil([alert] { return FindAlert(NULL, 0) != alert; });
}

class PupFixture : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		// A failed test must not leave a dialog that blocks a window.
		WaitUntil([] { return FindAlert(NULL, 0) == NULL; }, 1000000);
		for (int32 i = 0; i < 5; i++) {
			BAlert* alert = FindAlert(NULL, 0);
			if (alert == NULL)
				break;
			ADD_FAILURE() << "an alert was left open: " << AlertTitle(alert) << ": "
			              << AlertText(alert);
			PressAlertButton(alert, int32(AlertButtonLabels(alert).size()) - 1);
			WaitUntil([alert] { return FindAlert(NULL, 0) != alert; });
		}
		WindowTestFixture::TearDown();
	}

	MessageInbox fInbox;
};

} // namespace pup_testing
