/*
 * Goes through the name requester twice: a name confirmed with Enter must be greeted, and the
 * second request must offer that name and leave the greeting alone when Escape is pressed.
 */
#include "RequesterWindow.h"

#include <TextControl.h>

#include "WindowTestFixture.h"

using namespace platform::testing;

class RequesterWindowTest : public WindowTestFixture
{
};

TEST_F(RequesterWindowTest, TypedNameIsGreetedAndOfferedNextTime)
{
	RequesterWindow* window = new RequesterWindow();
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	Click(window, CenterOf(window->AskButton()));
	BAlert* requester = FindAlert("string req");
	ASSERT_NE(requester, nullptr);
	TypeString(requester, "Ada");
	TypeKey(requester, B_ENTER);
	// The answer reaches the window as a message, so the greeting is read only after things have
	// settled.
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Greeting()->Text(), "Hello, Ada");
	window->Unlock();

	// Asked again, the field starts with the last name; Escape changes nothing.
	Click(window, CenterOf(window->AskButton()));
	requester = FindAlert("string req");
	ASSERT_NE(requester, nullptr);
	ASSERT_TRUE(requester->Lock());
	BTextControl* field = dynamic_cast<BTextControl*>(requester->FindView("name"));
	ASSERT_NE(field, nullptr);
	EXPECT_STREQ(field->Text(), "Ada");
	// Unlocked before the key press, because the requester's own thread has to handle the key.
	requester->Unlock();
	ASSERT_EQ(PressAlertKey(requester, B_ESCAPE), B_OK);
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Greeting()->Text(), "Hello, Ada");
	window->Unlock();
	CloseWindow(window);
}
