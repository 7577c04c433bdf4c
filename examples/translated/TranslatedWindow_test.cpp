/*
 * Checks the window's texts with the French locale file loaded and with none. The loaded locale is
 * shared by the whole process, so it is set before the window is made and reset after each test.
 */
#include "TranslatedWindow.h"

#include <LumoStatusBox.h>

#include "WindowTestFixture.h"

#include <string>

using namespace platform::testing;

class TranslatedWindowTest : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		// Without this reset the French texts would carry over into the English test when that
		// runs second.
		LumoLocale::Load(NULL);
		WindowTestFixture::TearDown();
	}
};

TEST_F(TranslatedWindowTest, LocaleFileTranslatesTitleLabelsAndStatus)
{
	const std::string path = std::string(getenv("HOME")) + "/fr.locale";
	ASSERT_EQ(WriteFrenchLocale(path.c_str()), B_OK);
	// Load() returns NULL on success and a text describing the problem otherwise.
	ASSERT_EQ(LumoLocale::Load(path.c_str()), nullptr);

	TranslatedWindow* window = new TranslatedWindow();
	window->Show();
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Salutations");
	EXPECT_STREQ(window->SayButton()->Label(), "Dire bonjour");
	EXPECT_STREQ(window->Polite()->Label(), "Être poli");
	window->Unlock();

	// Ticking the box first makes its value non-zero, so the window picks "Hello, please." and the
	// status line must show that text's translation.
	Click(window, CenterOf(window->Polite()));
	Click(window, CenterOf(window->SayButton()));
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->StatusLine()->StatusText(), "Bonjour, s'il vous plaît.");
	window->Unlock();
	CloseWindow(window);
}

TEST_F(TranslatedWindowTest, WithoutLocaleTheTextsStayEnglish)
{
	TranslatedWindow* window = new TranslatedWindow();
	window->Show();
	ASSERT_TRUE(WaitForIdle());
	Click(window, CenterOf(window->SayButton()));
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Greetings");
	EXPECT_STREQ(window->StatusLine()->StatusText(), "Hello.");
	window->Unlock();
	CloseWindow(window);
}
