#pragma once

// Shared by the suites that open menus: a fixture with one window that files
// what it receives, and no menu left open after a test.

#include "MenuTesting.h"
#include "MessageInbox.h"
#include "WindowTestFixture.h"

class MenuTestFixture : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		platform::testing::CloseMenus();
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	MessageInbox fInbox;
	// Made by the test, shown by the test; closed here.
	InboxWindow* fWindow = NULL;
};
