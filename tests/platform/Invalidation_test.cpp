// Where an invalidation lands after the views around it moved, scrolled,
// were hidden or re-parented: the window keeps the placement it last
// worked out, and none of these may leave it out of date.

#include <gtest/gtest.h>

#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::testing::WaitForIdle;

std::string Describe(BRect r)
{
	char text[64];
	// %g drops trailing zeros, so whole coordinates read like the strings in the table, as in (0,
	// 0, 4, 4).
	snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return text;
}

// Logs the update rectangle of each Draw().
class LoggingView : public BView
{
public:
	LoggingView(BRect frame, EventLog* log)
	    : BView(frame, "leaf", B_FOLLOW_NONE, B_WILL_DRAW), fLog(log)
	{
	}

	// Runs in the window's thread, so a test waits for it to go idle before it takes the log.
	void Draw(BRect updateRect) override { fLog->Add(Describe(updateRect)); }

private:
	EventLog* fLog;
};

class InvalidationTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new BWindow(BRect(50, 50, 249, 199), "invalidation", B_TITLED_WINDOW, 0);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		if (fWindow != NULL) {
			// Quit() needs the window locked and deletes it, so there is no delete.
			fWindow->Lock();
			fWindow->Quit();
		}
		WindowTestFixture::TearDown();
	}

	BWindow* fWindow = NULL;
};

struct Views
{
	BView* grandparent;
	BView* parent;
	BView* leaf;
};

// Eight changes are each tried twice, with a different view invalidated beforehand. The leaf must
// then draw just the visible part of what is invalidated, in its own coordinates, which is why
// moves and scrolls leave the result the same.
TEST_F(InvalidationTest, LandsWhereTheViewIsAfterItsAncestorsChanged)
{
	struct Case
	{
		const char* what;
		std::function<void(BWindow*, const Views&)> change;
		// What the leaf is asked to draw for Invalidate(BRect(0, 0, 4, 4)).
		std::vector<std::string> drawn;
	};
	const std::vector<std::string> whole = {"(0, 0, 4, 4)"};
	// In the narrowing case the leaf starts at 10 + 5 = 15 in the grandparent, whose last column
	// becomes 16. Columns 15 and 16 remain, 0 and 1 of the leaf. A hidden parent leaves nothing to
	// draw.
	const Case cases[] = {
	    {"the grandparent moves", [](BWindow*, const Views& v) { v.grandparent->MoveBy(20, 15); },
	     whole},
	    {"the parent moves", [](BWindow*, const Views& v) { v.parent->MoveBy(7, 3); }, whole},
	    {"the leaf moves", [](BWindow*, const Views& v) { v.leaf->MoveBy(4, 4); }, whole},
	    {"the parent scrolls", [](BWindow*, const Views& v) { v.parent->ScrollBy(2, 3); }, whole},
	    // The leaf spans x 15 to 34 of the grandparent.
	    {"the grandparent narrows to cut the leaf",
	     [](BWindow*, const Views& v) { v.grandparent->ResizeTo(16, 79); },
	     {"(0, 0, 1, 4)"}},
	    {"the parent is put straight into the window",
	     [](BWindow* window, const Views& v) {
		     // A view has one parent at a time, so it leaves the old one first.
		     v.grandparent->RemoveChild(v.parent);
		     window->AddChild(v.parent);
	     },
	     whole},
	    {"the parent is hidden", [](BWindow*, const Views& v) { v.parent->Hide(); }, {}},
	    {"the parent is hidden and shown again",
	     [](BWindow*, const Views& v) {
		     v.parent->Hide();
		     v.parent->Show();
	     },
	     whole},
	};
	// Which view's placement is asked for just before the change.
	const char* primes[] = {"leaf", "parent"};

	for (const Case& test : cases) {
		for (const char* prime : primes) {
			SCOPED_TRACE(std::string(test.what) + ", after invalidating the " + prime);
			EventLog log;
			Views v;
			v.grandparent = new BView(BRect(10, 10, 109, 89), "grandparent", B_FOLLOW_NONE, 0);
			v.parent = new BView(BRect(10, 10, 69, 59), "parent", B_FOLLOW_NONE, 0);
			v.leaf = new LoggingView(BRect(5, 5, 24, 24), &log);
			v.parent->AddChild(v.leaf);
			v.grandparent->AddChild(v.parent);
			fWindow->Lock();
			fWindow->AddChild(v.grandparent);
			fWindow->Unlock();
			ASSERT_TRUE(WaitForIdle());
			// Drops the drawing caused by showing the views; the second Take() drops what the
			// change itself caused.
			log.Take();

			fWindow->Lock();
			BView* primed = prime == std::string("leaf") ? v.leaf : v.parent;
			// Makes the window work out a placement before the change, under the same lock, so
			// that a kept one would be out of date if the change failed to renew it.
			primed->Invalidate(BRect(0, 0, 1, 1));
			test.change(fWindow, v);
			fWindow->Unlock();
			ASSERT_TRUE(WaitForIdle());
			log.Take();

			fWindow->Lock();
			v.leaf->Invalidate(BRect(0, 0, 4, 4));
			fWindow->Unlock();
			ASSERT_TRUE(WaitForIdle());
			EXPECT_EQ(log.Take(), test.drawn);

			fWindow->Lock();
			// Both come out of whatever holds them now, as the parent may be in the window itself.
			// Deleting the parent takes the leaf with it, and log must outlive them.
			v.parent->RemoveSelf();
			v.grandparent->RemoveSelf();
			fWindow->Unlock();
			delete v.parent;
			delete v.grandparent;
		}
	}
}

} // namespace
