// Drag and drop inside the application: BView::DragMessage() from a press,
// the dragged message in MouseMoved() of the views passed over, and the drop
// on the view under the pointer with WasDropped() and DropPoint().

#include <Bitmap.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <mutex>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

enum
{
	kDragged = 'drag',
	kThanks = 'thnx',
	kPlain = 'plan',
};

struct Record
{
	std::mutex lock;
	std::vector<std::string> passes;
	std::vector<BMessage> drops;
	std::vector<BPoint> dropPoints;
	std::vector<BPoint> offsets;
	std::vector<BMessage> replies;
	// What the messages said of themselves on arrival (a copy forgets it).
	std::vector<bool> dropped;
	std::vector<bool> replyIsReply;
};

// Starts a drag from every press: of its bounds, or of a bitmap held at
// (3, 4) when told to.
class SourceView : public BView
{
public:
	SourceView(BRect frame, Record* record, bool withBitmap)
	    : BView(frame, "source", B_FOLLOW_NONE, B_WILL_DRAW), fRecord(record),
	      fWithBitmap(withBitmap)
	{
	}

	void MouseDown(BPoint) override
	{
		BMessage drag(kDragged);
		drag.AddString("text", "carried");
		if (fWithBitmap)
			DragMessage(&drag, new BBitmap(BRect(0, 0, 9, 9), B_RGBA32), BPoint(3, 4));
		else
			DragMessage(&drag, Bounds());
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kThanks) {
			std::lock_guard<std::mutex> guard(fRecord->lock);
			fRecord->replies.push_back(*message);
			fRecord->replyIsReply.push_back(message->IsReply());
			return;
		}
		BView::MessageReceived(message);
	}

private:
	Record* fRecord;
	bool fWithBitmap;
};

// Notes the drags passing over it and what is dropped on it, and thanks the
// sender.
class TargetView : public BView
{
public:
	TargetView(BRect frame, const char* name, Record* record)
	    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fRecord(record)
	{
	}

	void MouseMoved(BPoint, uint32 transit, const BMessage* dragMessage) override
	{
		if (dragMessage == NULL)
			return;
		std::lock_guard<std::mutex> guard(fRecord->lock);
		fRecord->passes.push_back(std::string(Name()) + " " + std::to_string(transit) + " " +
		                          dragMessage->GetString("text", ""));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kDragged && message->what != kPlain) {
			BView::MessageReceived(message);
			return;
		}
		BPoint offset;
		BPoint where = message->DropPoint(&offset);
		{
			std::lock_guard<std::mutex> guard(fRecord->lock);
			fRecord->drops.push_back(*message);
			fRecord->dropped.push_back(message->WasDropped());
			fRecord->dropPoints.push_back(ConvertFromScreen(where));
			fRecord->offsets.push_back(offset);
			fRecord->passes.push_back(std::string(Name()) +
			                          (message->WasDropped() ? " dropped" : " posted"));
		}
		if (message->WasDropped())
			message->SendReply(kThanks);
	}

private:
	Record* fRecord;
};

class DragAndDropTest : public WindowTestFixture
{
protected:
	static BWindow* MakeWindow(BRect frame, const char* title)
	{
		return new BWindow(frame, title, B_TITLED_WINDOW, 0);
	}
};

TEST_F(DragAndDropTest, DropsOnTheViewUnderThePointer)
{
	Record record;
	BWindow* window = MakeWindow(BRect(100, 100, 399, 199), "drag");
	SourceView* source = new SourceView(BRect(10, 10, 59, 59), &record, false);
	TargetView* target = new TargetView(BRect(200, 20, 279, 79), "target", &record);
	window->AddChild(source);
	window->AddChild(target);
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	// Pressed at (15, 17) in the source: that is the pointer's offset.
	DragAndDrop(window, BPoint(15, 17), BPoint(230, 50));
	{
		std::lock_guard<std::mutex> guard(record.lock);
		ASSERT_EQ(record.drops.size(), 1u);
		EXPECT_EQ(record.drops[0].what, uint32(kDragged));
		EXPECT_STREQ(record.drops[0].GetString("text", ""), "carried");
		EXPECT_TRUE(record.dropped[0]);
		EXPECT_EQ(record.dropPoints[0], BPoint(30, 30));
		EXPECT_EQ(record.offsets[0], BPoint(5, 7));
		// It entered the target carrying the message, then fell there.
		ASSERT_GE(record.passes.size(), 2u);
		EXPECT_EQ(record.passes.front(), "target 0 carried");
		EXPECT_EQ(record.passes.back(), "target dropped");
		// The reply reached the dragging view.
		ASSERT_EQ(record.replies.size(), 1u);
		EXPECT_TRUE(record.replyIsReply[0]);
	}

	// The drag ended with the release: moves and clicks carry nothing now.
	MoveMouse(window, BPoint(240, 60));
	Click(window, BPoint(240, 60));
	ASSERT_TRUE(WaitForIdle());
	{
		std::lock_guard<std::mutex> guard(record.lock);
		EXPECT_EQ(record.drops.size(), 1u);
		EXPECT_EQ(record.passes.back(), "target dropped");
	}

	// A message posted to the view was not dropped.
	BMessage plain(kPlain);
	BMessenger(target).SendMessage(&plain);
	ASSERT_TRUE(WaitForIdle());
	{
		std::lock_guard<std::mutex> guard(record.lock);
		ASSERT_EQ(record.drops.size(), 2u);
		EXPECT_FALSE(record.dropped[1]);
		EXPECT_EQ(record.passes.back(), "target posted");
	}
	CloseWindow(window);
}

TEST_F(DragAndDropTest, DropsInAnotherWindowAndWithABitmap)
{
	Record record;
	BWindow* from = MakeWindow(BRect(100, 100, 299, 199), "from");
	from->AddChild(new SourceView(BRect(10, 10, 59, 59), &record, true));
	BWindow* to = MakeWindow(BRect(400, 100, 599, 199), "to");
	to->AddChild(new TargetView(BRect(20, 20, 119, 79), "other", &record));
	from->Show();
	to->Show();
	ASSERT_TRUE(WaitForIdle());

	DragAndDrop(from, BPoint(20, 20), BPoint(50, 40), to);
	{
		std::lock_guard<std::mutex> guard(record.lock);
		EXPECT_EQ(record.drops.size(), 1u);
		EXPECT_EQ(record.dropped, std::vector<bool>{true});
		EXPECT_EQ(record.dropPoints, std::vector<BPoint>{BPoint(30, 20)});
		EXPECT_EQ(record.offsets, std::vector<BPoint>{BPoint(3, 4)});
		EXPECT_EQ(record.replies.size(), 1u);
	}
	CloseWindow(from);
	CloseWindow(to);
}

// A window system that grabs the pointer reports the release to the window
// where the drag began, at a point outside it: the drop still reaches the
// window under that point, and nothing when no window is there.
TEST_F(DragAndDropTest, AReleaseReportedOutsideTheSourceWindowFindsTheWindowThere)
{
	Record record;
	BWindow* from = MakeWindow(BRect(100, 100, 299, 199), "grabbing");
	from->AddChild(new SourceView(BRect(10, 10, 59, 59), &record, false));
	BWindow* to = MakeWindow(BRect(400, 300, 599, 399), "under the point");
	to->AddChild(new TargetView(BRect(20, 20, 119, 79), "other", &record));
	from->Show();
	to->Show();
	ASSERT_TRUE(WaitForIdle());

	// (400, 300) + (50, 40) on the screen is (350, 240) from the source's
	// left top.
	MouseDown(from, BPoint(20, 20));
	ASSERT_TRUE(WaitForIdle());
	MouseUp(from, BPoint(350, 240));
	ASSERT_TRUE(WaitForIdle());
	{
		std::lock_guard<std::mutex> guard(record.lock);
		EXPECT_EQ(record.dropped, std::vector<bool>{true});
		EXPECT_EQ(record.dropPoints, std::vector<BPoint>{BPoint(30, 20)});
		EXPECT_EQ(record.replies.size(), 1u);
	}

	// Released where no window is: no drop, and the drag is over.
	MouseDown(from, BPoint(20, 20));
	ASSERT_TRUE(WaitForIdle());
	MouseUp(from, BPoint(700, 20));
	ASSERT_TRUE(WaitForIdle());
	Click(to, BPoint(50, 40));
	ASSERT_TRUE(WaitForIdle());
	{
		std::lock_guard<std::mutex> guard(record.lock);
		EXPECT_EQ(record.dropped.size(), 1u);
	}
	CloseWindow(from);
	CloseWindow(to);
}

TEST_F(DragAndDropTest, AReleaseOverNoViewDropsNothing)
{
	Record record;
	BWindow* window = MakeWindow(BRect(100, 100, 399, 199), "empty drop");
	window->AddChild(new SourceView(BRect(10, 10, 59, 59), &record, false));
	TargetView* target = new TargetView(BRect(200, 20, 279, 79), "target", &record);
	window->AddChild(target);
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	// Released on the window's background: the drag ends without a drop.
	DragAndDrop(window, BPoint(15, 15), BPoint(150, 90));
	Click(window, BPoint(230, 50));
	ASSERT_TRUE(WaitForIdle());
	{
		std::lock_guard<std::mutex> guard(record.lock);
		EXPECT_TRUE(record.drops.empty());
	}
	CloseWindow(window);
}

} // namespace
