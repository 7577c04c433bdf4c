// The scripting protocol: specifiers in messages, property tables, and
// requests resolved by the application, its windows and their views through
// real dispatch, answered to a client in another thread.

#include <AppKit.h>
#include <InterfaceKit.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using platform::testing::CountLoopers;
using platform::testing::WaitForIdle;

namespace {

// All five cases add to the same message, so each checks two things: the new specifier has the
// right fields, and the current index has moved on to it.
TEST(MessageSpecifiers, EachFormAddsItsMessageAndBecomesCurrent)
{
	struct Case
	{
		std::function<status_t(BMessage&)> add;
		int32 form;
		// The -1 in index and range, and the NULL in name, mean that this form has no such field;
		// they equal what the getters below return when nothing is found.
		int32 index;
		int32 range;
		const char* name;
	};
	// A reverse index is added as a ready-made specifier message, so its property name must be put
	// in by hand. It is declared before the table because a case captures it by reference.
	BMessage reverse(B_REVERSE_INDEX_SPECIFIER);
	reverse.AddString("property", "Item");
	reverse.AddInt32("index", 1);
	const std::vector<Case> cases = {
	    {[](BMessage& m) { return m.AddSpecifier("Item"); }, B_DIRECT_SPECIFIER, -1, -1, NULL},
	    {[](BMessage& m) { return m.AddSpecifier("Item", 4); }, B_INDEX_SPECIFIER, 4, -1, NULL},
	    {[](BMessage& m) { return m.AddSpecifier("Item", 2, 3); }, B_RANGE_SPECIFIER, 2, 3, NULL},
	    {[](BMessage& m) { return m.AddSpecifier("Item", "Ann"); }, B_NAME_SPECIFIER, -1, -1,
	     "Ann"},
	    {[&](BMessage& m) { return m.AddSpecifier(&reverse); }, B_REVERSE_INDEX_SPECIFIER, 1, -1,
	     NULL},
	};
	BMessage message(B_GET_PROPERTY);
	EXPECT_FALSE(message.HasSpecifiers());
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		ASSERT_EQ(cases[i].add(message), B_OK);
		// Reset in each round, so a value left from the case before cannot pass for a fresh
		// answer.
		int32 index = -1;
		int32 form = 0;
		const char* property = NULL;
		BMessage specifier;
		ASSERT_EQ(message.GetCurrentSpecifier(&index, &specifier, &form, &property), B_OK);
		// Case i is the specifier number i, counted from the oldest: after the third case the
		// current index is 2. Reordering the cases is fine, but a case that adds none or two would
		// break this.
		EXPECT_EQ(index, int32(i));
		EXPECT_EQ(form, cases[i].form);
		EXPECT_EQ(int32(specifier.what), cases[i].form);
		EXPECT_STREQ(property, "Item");
		EXPECT_EQ(specifier.GetInt32("index", -1), cases[i].index);
		EXPECT_EQ(specifier.GetInt32("range", -1), cases[i].range);
		EXPECT_STREQ(specifier.GetString("name"), cases[i].name);
	}
	EXPECT_TRUE(message.HasSpecifiers());
	type_code type;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo("specifiers", &type, &count), B_OK);
	EXPECT_EQ(type, B_MESSAGE_TYPE);
	EXPECT_EQ(count, int32(cases.size()));

	// Five specifiers allow the indices 0 to 4. Moving to 1 succeeds; 5, one past the end, and -1
	// are refused.
	EXPECT_EQ(message.SetCurrentSpecifier(1), B_OK);
	int32 index;
	const char* property = NULL;
	EXPECT_EQ(message.GetCurrentSpecifier(&index, NULL, NULL, &property), B_OK);
	EXPECT_EQ(index, 1);
	EXPECT_STREQ(property, "Item");
	EXPECT_EQ(message.SetCurrentSpecifier(int32(cases.size())), B_BAD_INDEX);
	EXPECT_EQ(message.SetCurrentSpecifier(-1), B_BAD_INDEX);
	// Only the receiver of a delivered message pops.
	EXPECT_EQ(message.PopSpecifier(), B_BAD_VALUE);
	// The cast picks the overload that takes a property name; a plain NULL would also fit the one
	// that takes a specifier message.
	EXPECT_EQ(message.AddSpecifier(static_cast<const char*>(NULL)), B_BAD_VALUE);
	EXPECT_EQ(message.AddSpecifier("Item", -1), B_BAD_VALUE);
}

TEST(MessageSpecifiers, NoneLeftIsBadSyntaxAndAFlattenedCopyStartsAtTheNewest)
{
	BMessage empty(B_GET_PROPERTY);
	// Starts at 7 so that the -1 below proves the failing call wrote to it.
	int32 index = 7;
	EXPECT_EQ(empty.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	EXPECT_EQ(index, -1);

	BMessage message(B_SET_PROPERTY);
	message.AddSpecifier("Title");
	message.AddSpecifier("Window", 3);
	message.AddString("data", "new");
	// Moves back from Window (1) to Title (0), so that a copy and a flattened message can be told
	// apart: the copy keeps 0, while the rebuilt one stands at 1, the newest.
	message.SetCurrentSpecifier(0);
	BMessage copy(message);
	EXPECT_EQ(copy.GetCurrentSpecifier(&index), B_OK);
	EXPECT_EQ(index, 0);

	std::vector<char> buffer(size_t(message.FlattenedSize()));
	ASSERT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	BMessage rebuilt;
	ASSERT_EQ(rebuilt.Unflatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	// The fields survive in full; the current position is the one thing that differs between the
	// two.
	EXPECT_TRUE(rebuilt.HasSameData(message, false, true));
	const char* property = NULL;
	int32 form = 0;
	EXPECT_EQ(rebuilt.GetCurrentSpecifier(&index, NULL, &form, &property), B_OK);
	EXPECT_EQ(index, 1);
	EXPECT_EQ(form, B_INDEX_SPECIFIER);
	EXPECT_STREQ(property, "Window");
}

// FindMatch() answers with the row number here, so the order matters to the tests below. An empty
// command list matches any command and an empty specifier list any form; the two Item rows are
// told apart by form. Lists end with 0, and the table ends with the empty entry.
property_info sTable[] = {
    {"Item",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "The item.",
     11,
     {B_STRING_TYPE},
     {},
     {}},
    {"Item", {}, {B_INDEX_SPECIFIER, B_NAME_SPECIFIER, 0}, "An item of a list.", 22, {}, {}, {}},
    {"Count", {B_COUNT_PROPERTIES, 0}, {}, "How many.", 33, {B_INT32_TYPE}, {}, {}},
    {}};

// For example, deleting Item directly fails: row 0 takes the direct form but lists just get and
// set, and row 1 takes any command but not that form. Deleting it by name gives row 1.
TEST(PropertyInfo, FindMatchChecksNameFormAndCommandOfTheLastSpecifierOnly)
{
	struct Case
	{
		uint32 command;
		// Position of the specifier in its message. 0 is the one added first and resolved last,
		// the property itself; a higher one leads to another handler. That is why row 0, which
		// names its commands, matches at 0 but not at 1.
		int32 index;
		int32 form;
		const char* property;
		int32 match;
	};
	const Case cases[] = {
	    {B_GET_PROPERTY, 0, B_DIRECT_SPECIFIER, "Item", 0},
	    {B_SET_PROPERTY, 0, B_DIRECT_SPECIFIER, "Item", 0},
	    {B_DELETE_PROPERTY, 0, B_DIRECT_SPECIFIER, "Item", -1},
	    // Leading on to another handler: only entries for any command.
	    {B_GET_PROPERTY, 1, B_DIRECT_SPECIFIER, "Item", -1},
	    {B_GET_PROPERTY, 1, B_INDEX_SPECIFIER, "Item", 1},
	    {B_DELETE_PROPERTY, 0, B_NAME_SPECIFIER, "Item", 1},
	    {B_GET_PROPERTY, 0, B_RANGE_SPECIFIER, "Item", -1},
	    {B_COUNT_PROPERTIES, 0, B_ID_SPECIFIER, "Count", 2},
	    {B_GET_PROPERTY, 0, B_DIRECT_SPECIFIER, "Count", -1},
	    {B_GET_PROPERTY, 0, B_DIRECT_SPECIFIER, "item", -1},
	};
	BPropertyInfo info(sTable);
	EXPECT_EQ(info.CountProperties(), 3);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.property + std::string(" ") + std::to_string(c.form));
		BMessage message(c.command);
		uint32 extra = 0;
		EXPECT_EQ(info.FindMatch(&message, c.index, NULL, c.form, c.property, &extra), c.match);
		if (c.match >= 0) {
			// Checked for matches alone: 11, 22 or 33 shows that the data came from the row whose
			// number was returned.
			EXPECT_EQ(extra, sTable[c.match].extra_data);
		}
	}
}

TEST(PropertyInfo, FlattensAndRebuildsItsTable)
{
	// The table of values ends with an empty entry as well, so it counts as one value.
	value_info values[] = {{"Go", 'go  ', B_COMMAND_KIND, "Starts.", 5, {}}, {}};
	BPropertyInfo info(sTable, values);
	std::vector<char> buffer(size_t(info.FlattenedSize()));
	ASSERT_EQ(info.Flatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	// One byte too few is refused with an error, not written in part.
	EXPECT_EQ(info.Flatten(buffer.data(), ssize_t(buffer.size()) - 1), B_NO_MEMORY);

	BPropertyInfo rebuilt;
	ASSERT_EQ(rebuilt.Unflatten(B_PROPERTY_INFO_TYPE, buffer.data(), ssize_t(buffer.size())), B_OK);
	ASSERT_EQ(rebuilt.CountProperties(), 3);
	ASSERT_EQ(rebuilt.CountValues(), 1);
	for (int32 i = 0; i < 3; i++) {
		EXPECT_STREQ(rebuilt.Properties()[i].name, sTable[i].name);
		EXPECT_STREQ(rebuilt.Properties()[i].usage, sTable[i].usage);
		EXPECT_EQ(rebuilt.Properties()[i].extra_data, sTable[i].extra_data);
		// Compares the whole array, including the slots after the closing 0, so the rebuilt table
		// must have zeros there too.
		EXPECT_EQ(0, memcmp(rebuilt.Properties()[i].commands, sTable[i].commands,
		                    sizeof(sTable[i].commands)));
	}
	// The closing entry must be rebuilt as well: code that walks the table stops at a NULL name.
	EXPECT_EQ(rebuilt.Properties()[3].name, nullptr);
	EXPECT_STREQ(rebuilt.Values()[0].name, "Go");
	EXPECT_EQ(rebuilt.Values()[0].value, uint32('go  '));
	BMessage message(B_COUNT_PROPERTIES);
	// Row 2 has an empty specifier list, so this match shows that "any form" also survives
	// flattening.
	EXPECT_EQ(rebuilt.FindMatch(&message, 0, NULL, B_DIRECT_SPECIFIER, "Count"), 2);

	// Cut short anywhere: refused, and the table stays empty.
	for (size_t size = 0; size < buffer.size(); size += 7) {
		// The sizes go 0, 7, 14 and so on, so an empty buffer is among them. A new object each
		// time shows that a refused buffer leaves no entries behind.
		BPropertyInfo cut;
		EXPECT_EQ(cut.Unflatten(B_PROPERTY_INFO_TYPE, buffer.data(), ssize_t(size)), B_BAD_DATA);
		EXPECT_EQ(cut.CountProperties(), 0);
	}
	// The bytes are good here; the type code alone gets them refused.
	EXPECT_EQ(rebuilt.Unflatten(B_STRING_TYPE, buffer.data(), ssize_t(buffer.size())), B_BAD_TYPE);
}

// An application with two windows of two views each, scripted from a client
// thread started once it runs; the client quits it when done.
class ScriptedApp : public BApplication
{
public:
	explicit ScriptedApp(std::function<void()> client)
	    : BApplication("application/x-vnd.lumo-scripting-test"), fClient(std::move(client))
	{
		// The order of creation is the order the tests rely on: Alpha is window 0 and fWindows[0],
		// Beta is window 1. The same goes for the views: left is 0 and right is 1.
		for (const char* title : {"Alpha", "Beta"}) {
			BWindow* window = new BWindow(BRect(50, 60, 249, 159), title, B_TITLED_WINDOW,
			                              B_QUIT_ON_WINDOW_CLOSE);
			window->AddChild(new BView(BRect(0, 0, 99, 99), "left", B_FOLLOW_NONE, 0));
			window->AddChild(new BView(BRect(100, 0, 199, 99), "right", B_FOLLOW_NONE, 0));
			window->Show();
			fWindows.push_back(window);
		}
	}

	void ReadyToRun() override
	{
		// The client waits for each reply, and the application's own thread has to resolve the
		// requests. Run on that thread, the client would wait for itself. The quit is posted after
		// the client returns, which lets Run() end.
		fThread = std::thread([this] {
			fClient();
			PostMessage(B_QUIT_REQUESTED);
		});
	}

	~ScriptedApp() override
	{
		// A std::thread destroyed while still joinable ends the process, and this one uses the
		// object, so it must finish before the members go. If ReadyToRun() never ran there is
		// nothing to join.
		if (fThread.joinable())
			fThread.join();
	}

	// Plain pointers that the application never deletes through this list; they serve the client
	// while the windows are open.
	std::vector<BWindow*> fWindows;

private:
	std::function<void()> fClient;
	std::thread fThread;
};

class ScriptingTest : public ::testing::Test
{
protected:
	void SetUp() override { fLoopersBefore = CountLoopers(); }
	void TearDown() override
	{
		// The wait comes before the count, so that loopers still shutting down are not taken for
		// leaked ones.
		EXPECT_TRUE(WaitForIdle());
		EXPECT_EQ(CountLoopers(), fLoopersBefore);
	}

	// Sends a request and waits for its reply.
	static BMessage Ask(BMessage request, const BMessenger& to = be_app_messenger)
	{
		// A failed send is noted but does not stop the test; the caller then gets an empty reply,
		// and its own checks fail on the defaults they pass.
		BMessage reply;
		EXPECT_EQ(to.SendMessage(&request, &reply), B_OK);
		return reply;
	}

	// The property goes in first and the path after it, because specifiers are resolved from the
	// newest back. Get("Title", window(1)) holds Title at 0 and Window at 1: the application finds
	// the window, then the window answers for Title.
	static BMessage Get(const char* property, std::function<void(BMessage&)> path)
	{
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier(property);
		path(request);
		return Ask(request);
	}

	int32 fLoopersBefore = 0;
};

auto window(int32 index)
{
	// Captures the index by value, since the returned function outlives this call.
	return [index](BMessage& m) { m.AddSpecifier("Window", index); };
}

TEST_F(ScriptingTest, GetsAndSetsWindowPropertiesThroughTheApplication)
{
	// The client needs the application object, which does not exist yet when the lambda is made.
	// The pointer is filled in before Run(), and the client starts in ReadyToRun(), so it never
	// sees NULL.
	ScriptedApp* self = NULL;
	ScriptedApp app([&] {
		EXPECT_STREQ(Get("Title", window(0)).GetString("result"), "Alpha");
		BMessage reply = Get("Title", window(1));
		EXPECT_EQ(reply.what, uint32(B_REPLY));
		EXPECT_EQ(reply.GetInt32("error", -1), B_OK);
		EXPECT_STREQ(reply.GetString("result"), "Beta");
		EXPECT_STREQ(
		    Get("Title", [](BMessage& m) { m.AddSpecifier("Window", "Beta"); }).GetString("result"),
		    "Beta");
		BMessage lastWindow(B_REVERSE_INDEX_SPECIFIER);
		lastWindow.AddString("property", "Window");
		// Counted from the end: 0 is the last window, Beta.
		lastWindow.AddInt32("index", 0);
		EXPECT_STREQ(
		    Get("Title", [&](BMessage& m) { m.AddSpecifier(&lastWindow); }).GetString("result"),
		    "Beta");

		BMessage setTitle(B_SET_PROPERTY);
		setTitle.AddSpecifier("Title");
		setTitle.AddSpecifier("Window", 0);
		setTitle.AddString("data", "Gamma");
		reply = Ask(setTitle);
		EXPECT_EQ(reply.what, uint32(B_REPLY));
		EXPECT_EQ(reply.GetInt32("error", -1), B_OK);
		EXPECT_STREQ(Get("Title", window(0)).GetString("result"), "Gamma");

		BMessage setFrame(B_SET_PROPERTY);
		setFrame.AddSpecifier("Frame");
		// Found by title, then read back by index below, so both ways must lead to the same
		// window.
		setFrame.AddSpecifier("Window", "Beta");
		setFrame.AddRect("data", BRect(10, 20, 309, 219));
		EXPECT_EQ(Ask(setFrame).GetInt32("error", -1), B_OK);
		BRect frame;
		EXPECT_EQ(Get("Frame", window(1)).FindRect("result", &frame), B_OK);
		EXPECT_EQ(frame, BRect(10, 20, 309, 219));

		BMessage count(B_COUNT_PROPERTIES);
		count.AddSpecifier("Window");
		EXPECT_EQ(Ask(count).GetInt32("result", -1), 2);

		// The windows themselves changed.
		BWindow* alpha = self->fWindows[0];
		BWindow* beta = self->fWindows[1];
		// The client runs outside the window's thread, so it must hold the lock while it reads. A
		// failed ASSERT leaves just this lambda, and the quit is still posted.
		ASSERT_TRUE(alpha->Lock());
		EXPECT_STREQ(alpha->Title(), "Gamma");
		// Still the frame from the constructor: setting Beta's must not touch this window.
		EXPECT_EQ(alpha->Frame(), BRect(50, 60, 249, 159));
		alpha->Unlock();
		ASSERT_TRUE(beta->Lock());
		EXPECT_EQ(beta->Frame(), BRect(10, 20, 309, 219));
		beta->Unlock();
	});
	self = &app;
	app.Run();
}

TEST_F(ScriptingTest, ReachesViewsByIndexAndNameAndSetsTheirFrames)
{
	ScriptedApp* self = NULL;
	ScriptedApp app([&] {
		BRect frame;
		BMessage reply = Get("Frame", [](BMessage& m) {
			// Two steps lead to the property: the application resolves Window, that window
			// resolves View, and the view answers for Frame. They are therefore added from the
			// inside out.
			m.AddSpecifier("View", "right");
			m.AddSpecifier("Window", 0);
		});
		EXPECT_EQ(reply.FindRect("result", &frame), B_OK);
		EXPECT_EQ(frame, BRect(100, 0, 199, 99));
		EXPECT_STREQ(Get("InternalName",
		                 [](BMessage& m) {
			                 m.AddSpecifier("View", 0);
			                 m.AddSpecifier("Window", 1);
		                 })
		                 .GetString("result"),
		             "left");

		BMessage set(B_SET_PROPERTY);
		set.AddSpecifier("Frame");
		set.AddSpecifier("View", 0);
		set.AddSpecifier("Window", 1);
		set.AddRect("data", BRect(5, 6, 54, 36));
		EXPECT_EQ(Ask(set).GetInt32("error", -1), B_OK);
		BWindow* beta = self->fWindows[1];
		ASSERT_TRUE(beta->Lock());
		EXPECT_EQ(beta->ChildAt(0)->Frame(), BRect(5, 6, 54, 36));
		beta->Unlock();

		BMessage count(B_COUNT_PROPERTIES);
		count.AddSpecifier("View");
		count.AddSpecifier("Window", 1);
		EXPECT_EQ(Ask(count).GetInt32("result", -1), 2);

		// Loopers by name (a window's is its first title) and counted.
		BMessage looperTitle = Get("Title", [](BMessage& m) { m.AddSpecifier("Looper", "Beta"); });
		EXPECT_STREQ(looperTitle.GetString("result"), "Beta");
		BMessage loopers(B_COUNT_PROPERTIES);
		loopers.AddSpecifier("Looper");
		// The application and its two windows make three. More loopers may exist, so this is a
		// lower bound.
		EXPECT_GE(Ask(loopers).GetInt32("result", -1), 3);

		// A messenger got by scripting reaches the window directly.
		BMessenger messenger;
		EXPECT_EQ(Get("Messenger", window(1)).FindMessenger("result", &messenger), B_OK);
		// No Window specifier here: the messenger already targets the window, so Title is the one
		// step left.
		BMessage title(B_GET_PROPERTY);
		title.AddSpecifier("Title");
		EXPECT_STREQ(Ask(title, messenger).GetString("result"), "Beta");
	});
	self = &app;
	app.Run();
}

TEST_F(ScriptingTest, AnswersErrorsForWhatItCannotResolve)
{
	struct Case
	{
		const char* label;
		std::function<void(BMessage&)> build;
		uint32 what;
		status_t error;
	};
	// The error tells what went wrong: B_BAD_INDEX when a window or view is not found,
	// B_BAD_SCRIPT_SYNTAX when the property or the form of specifier is not supported, and
	// B_BAD_VALUE when the data to set is missing or of the wrong type.
	const std::vector<Case> cases = {
	    {"unknown window property",
	     [](BMessage& m) {
		     m.AddSpecifier("Colour");
		     m.AddSpecifier("Window", 0);
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_SCRIPT_SYNTAX},
	    {"unknown application property", [](BMessage& m) { m.AddSpecifier("Colour"); },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_SCRIPT_SYNTAX},
	    {"window out of range", window(7), B_MESSAGE_NOT_UNDERSTOOD, B_BAD_INDEX},
	    {"no window of that title",
	     [](BMessage& m) {
		     m.AddSpecifier("Title");
		     m.AddSpecifier("Window", "Nope");
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_INDEX},
	    {"no such view",
	     [](BMessage& m) {
		     m.AddSpecifier("Frame");
		     m.AddSpecifier("View", "middle");
		     m.AddSpecifier("Window", 0);
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_INDEX},
	    {"a window's title asked of a view",
	     [](BMessage& m) {
		     m.AddSpecifier("Title");
		     m.AddSpecifier("View", 0);
		     m.AddSpecifier("Window", 0);
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_SCRIPT_SYNTAX},
	    {"range of windows",
	     [](BMessage& m) {
		     m.AddSpecifier("Title");
		     m.AddSpecifier("Window", 0, 2);
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_SCRIPT_SYNTAX},
	    {"set without data",
	     [](BMessage& m) {
		     // Each request starts out as a get, so a case that sets has to change the command
		     // itself.
		     m.what = B_SET_PROPERTY;
		     m.AddSpecifier("Title");
		     m.AddSpecifier("Window", 0);
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_VALUE},
	    {"set of a frame with a string",
	     [](BMessage& m) {
		     m.what = B_SET_PROPERTY;
		     m.AddSpecifier("Frame");
		     m.AddSpecifier("Window", 0);
		     m.AddString("data", "wide");
	     },
	     B_MESSAGE_NOT_UNDERSTOOD, B_BAD_VALUE},
	};
	ScriptedApp app([&] {
		for (const Case& c : cases) {
			SCOPED_TRACE(c.label);
			// A new message for each case, as build adds its specifiers to whatever is there.
			BMessage request(B_GET_PROPERTY);
			c.build(request);
			BMessage reply = Ask(request);
			EXPECT_EQ(reply.what, c.what);
			// Every case expects an error, so with B_OK as the default a reply without the field
			// fails too.
			EXPECT_EQ(reply.GetInt32("error", B_OK), c.error);
		}
		// The windows are as they were.
		EXPECT_STREQ(Get("Title", window(0)).GetString("result"), "Alpha");
	});
	app.Run();
}

bool hasString(const BMessage& message, const char* field, const char* value)
{
	const char* found;
	// Ends at the first index with no string, so a missing field simply gives false.
	for (int32 i = 0; message.FindString(field, i, &found) == B_OK; i++) {
		if (strcmp(found, value) == 0)
			return true;
	}
	return false;
}

TEST_F(ScriptingTest, ListsSuitesWithTheirPropertyTables)
{
	ScriptedApp app([&] {
		BMessage suites = Ask(BMessage(B_GET_SUPPORTED_SUITES));
		EXPECT_EQ(suites.what, uint32(B_REPLY));
		EXPECT_TRUE(hasString(suites, "suites", "suite/vnd.Be-application"));
		EXPECT_TRUE(hasString(suites, "suites", "suite/vnd.Be-handler"));
		// The application's own table comes first and resolves windows.
		const void* data;
		ssize_t size;
		ASSERT_EQ(suites.FindData("messages", B_PROPERTY_INFO_TYPE, 0, &data, &size), B_OK);
		BPropertyInfo table;
		ASSERT_EQ(table.Unflatten(B_PROPERTY_INFO_TYPE, data, size), B_OK);
		BMessage get(B_GET_PROPERTY);
		// At index 1 the specifier leads on to a window, so the entry must allow any command. Any
		// row number will do.
		EXPECT_GE(table.FindMatch(&get, 1, NULL, B_INDEX_SPECIFIER, "Window"), 0);

		BMessage windowSuites = Get("Suites", window(0));
		EXPECT_TRUE(hasString(windowSuites, "result", "suite/vnd.Be-window"));
		EXPECT_TRUE(hasString(windowSuites, "result", "suite/vnd.Be-handler"));
		// Shows that the window itself answered, not the application that passed the request on.
		EXPECT_FALSE(hasString(windowSuites, "result", "suite/vnd.Be-application"));
		BMessage viewSuites = Get("Suites", [](BMessage& m) {
			m.AddSpecifier("View", 1);
			m.AddSpecifier("Window", 0);
		});
		EXPECT_TRUE(hasString(viewSuites, "result", "suite/vnd.Be-view"));
	});
	app.Run();
}

// A handler of an application's own, resolving one property of its own and
// leaving the rest to the base class.
class Counter : public BHandler
{
public:
	Counter() : BHandler("counter") {}

	BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
	                           const char* property) override
	{
		// Returning this handler has the message delivered to its MessageReceived(), which must
		// then answer it. Other names, such as InternalName, are left to the base class, which
		// also replies to unknown ones with an error.
		if (strcmp(property, "Value") == 0)
			return this;
		return BHandler::ResolveSpecifier(message, index, specifier, what, property);
	}

	void MessageReceived(BMessage* message) override
	{
		const char* property;
		if (message->what == B_GET_PROPERTY &&
		    message->GetCurrentSpecifier(NULL, NULL, NULL, &property) == B_OK &&
		    strcmp(property, "Value") == 0) {
			BMessage reply(B_REPLY);
			reply.AddInt32("result", 42);
			message->SendReply(&reply);
			// The request has been answered; going on to the base class would handle it a second
			// time.
			return;
		}
		BHandler::MessageReceived(message);
	}
};

TEST_F(ScriptingTest, ALooperResolvesForItsOwnHandlers)
{
	BLooper* looper = new BLooper("scripted looper");
	Counter* counter = new Counter;
	looper->AddHandler(counter);
	looper->Run();
	// Made after AddHandler(), because a messenger can reach a handler only through the looper it
	// belongs to.
	BMessenger target(counter);

	std::thread client([&] {
		BMessage get(B_GET_PROPERTY);
		get.AddSpecifier("Value");
		EXPECT_EQ(Ask(get, target).GetInt32("result", -1), 42);
		BMessage name(B_GET_PROPERTY);
		name.AddSpecifier("InternalName");
		EXPECT_STREQ(Ask(name, target).GetString("result"), "counter");
		// The looper's own suite: its handlers by index, counted, and all of them.
		BMessage viaLooper(B_GET_PROPERTY);
		viaLooper.AddSpecifier("Value");
		// The looper is its own handler 0, so the counter is 1 and the count below is 2.
		viaLooper.AddSpecifier("Handler", 1);
		EXPECT_EQ(Ask(viaLooper, BMessenger(looper)).GetInt32("result", -1), 42);
		BMessage handlers(B_COUNT_PROPERTIES);
		handlers.AddSpecifier("Handler");
		EXPECT_EQ(Ask(handlers, BMessenger(looper)).GetInt32("result", -1), 2);
		BMessage all(B_GET_PROPERTY);
		all.AddSpecifier("Handlers");
		BMessenger second;
		EXPECT_EQ(Ask(all, BMessenger(looper)).FindMessenger("result", 1, &second), B_OK);
		EXPECT_EQ(second, target);
		BMessage missing(B_GET_PROPERTY);
		missing.AddSpecifier("Value");
		missing.AddSpecifier("Handler", 5);
		EXPECT_EQ(Ask(missing, BMessenger(looper)).GetInt32("error", B_OK), B_BAD_INDEX);

		BMessage other(B_GET_PROPERTY);
		other.AddSpecifier("Colour");
		BMessage reply = Ask(other, target);
		EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
		EXPECT_EQ(reply.GetInt32("error", B_OK), B_BAD_SCRIPT_SYNTAX);
	});
	// The client uses this function's locals by reference, so it must end before they are torn
	// down.
	client.join();

	// The handler list may be changed only with the looper locked. The counter is removed before
	// it is deleted, so the looper keeps no pointer to it. Quit() needs the lock too and deletes
	// the looper, which must not be used afterwards.
	looper->Lock();
	looper->RemoveHandler(counter);
	delete counter;
	looper->Quit();
}

} // namespace
