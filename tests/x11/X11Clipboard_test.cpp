// The CLIPBOARD shared with other programs on the server: what a view copies
// is offered to them, what they own is pasted, and texts too large for one
// property go in pieces (INCR) both ways. A peer that stops in the middle
// costs a paste or its own transfer, never the application.

#include <TextView.h>
#include <Window.h>

#include "X11TestSupport.h"

#include <algorithm>

using namespace platform::testing;

namespace {

// Several MiB of lines that all differ, with characters of two bytes in
// UTF-8 that Latin-1 also has.
std::string LargeText(size_t bytes)
{
	std::string text;
	for (int32 line = 0; text.size() < bytes; line++)
		text += "Zeile " + std::to_string(line) + ": Grüße, café, Maß\n";
	return text;
}

class X11ClipboardTest : public X11TestFixture
{
protected:
	void SetUp() override
	{
		X11TestFixture::SetUp();
		fWindow = new BWindow(BRect(100, 100, 399, 199), "Clipboard", B_TITLED_WINDOW, 0);
		fText = new BTextView(fWindow->Bounds(), "text", fWindow->Bounds().InsetByCopy(4, 4),
		                      B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
		fWindow->AddChild(fText);
		fText->MakeFocus(true);
		fWindow->Show();
		Settle();
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		X11TestFixture::TearDown();
	}

	xcb_connection_t* Connection() { return fClient.Connection(); }

	void CopyText(const std::string& text)
	{
		{
			BAutolock lock(fWindow);
			fText->SetText(text.data(), int32(text.size()));
			fText->SelectAll();
		}
		fWindow->PostMessage(B_COPY);
		Settle();
	}

	std::string ViewText()
	{
		BAutolock lock(fWindow);
		return std::string(fText->Text(), size_t(fText->TextLength()));
	}

	// Asks the owner of CLIPBOARD for `target` into `property` of `window`,
	// as another program pasting; false when it refused or did not answer.
	bool Ask(xcb_window_t window, const char* target, const char* property)
	{
		xcb_convert_selection(Connection(), window, fClient.Atom("CLIPBOARD"), fClient.Atom(target),
		                      fClient.Atom(property), XCB_CURRENT_TIME);
		xcb_flush(Connection());
		xcb_generic_event_t* event = fClient.WaitForEvent([window](xcb_generic_event_t* event) {
			return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
			       reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
		});
		if (event == NULL)
			return false;
		xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
		free(event);
		return answered != XCB_NONE;
	}

	// Reads (and, with `remove`, deletes) the property.
	std::string Take(xcb_window_t window, const char* name, xcb_atom_t* type, bool remove = true)
	{
		xcb_get_property_reply_t* reply = xcb_get_property_reply(
		    Connection(),
		    xcb_get_property(Connection(), remove, window, fClient.Atom(name),
		                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
		    NULL);
		std::string value;
		if (reply != NULL) {
			value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
			             size_t(xcb_get_property_value_length(reply)));
			*type = reply->type;
		}
		free(reply);
		return value;
	}

	std::string Convert(const char* target, xcb_atom_t* type)
	{
		if (!Ask(fClient.Window(), target, "RESULT"))
			return "(refused)";
		return Take(fClient.Window(), "RESULT", type);
	}

	// Takes a text sent in pieces into RESULT of the client's window, as an
	// ICCCM requestor does; `pieces` gets how many came.
	std::string ReceiveInPieces(const char* target, size_t* pieces, xcb_atom_t* type)
	{
		*pieces = 0;
		if (!Ask(fClient.Window(), target, "RESULT"))
			return "(refused)";
		xcb_atom_t kind = XCB_NONE;
		std::string announced = Take(fClient.Window(), "RESULT", &kind);
		if (kind != fClient.Atom("INCR"))
			return "(not in pieces)";
		EXPECT_EQ(announced.size(), 4u);
		std::string text;
		for (;;) {
			if (!fClient.WaitForProperty(fClient.Window(), fClient.Atom("RESULT"),
			                             XCB_PROPERTY_NEW_VALUE, 5000000))
				return "(stopped after " + std::to_string(text.size()) + " bytes)";
			std::string piece = Take(fClient.Window(), "RESULT", type);
			if (piece.empty())
				return text;
			text += piece;
			(*pieces)++;
		}
	}

	// This client owns CLIPBOARD; the window pastes and the request for it
	// is returned.
	bool OwnAndPaste(xcb_selection_request_event_t* request)
	{
		xcb_set_selection_owner(Connection(), fClient.Window(), fClient.Atom("CLIPBOARD"),
		                        XCB_CURRENT_TIME);
		fClient.Sync();
		fWindow->PostMessage(B_PASTE);
		// The window waits for the answer while this program gives it; a
		// paste before may still be waiting for its own.
		xcb_generic_event_t* event = fClient.WaitForEvent(
		    [](xcb_generic_event_t* event) {
			    return (event->response_type & 0x7f) == XCB_SELECTION_REQUEST;
		    },
		    5000000);
		if (event == NULL)
			return false;
		*request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
		free(event);
		return true;
	}

	void Answer(const xcb_selection_request_event_t& request, xcb_atom_t type, uint8 format,
	            uint32 length, const void* data)
	{
		xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, request.requestor,
		                    request.property, type, format, length, data);
		xcb_selection_notify_event_t notify = {};
		notify.response_type = XCB_SELECTION_NOTIFY;
		notify.requestor = request.requestor;
		notify.selection = request.selection;
		notify.target = request.target;
		notify.property = request.property;
		notify.time = request.time;
		xcb_send_event(Connection(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&notify));
		fClient.Sync();
	}

	// Announces a text in pieces; the requestor's deletions are then seen.
	void AnswerInPieces(const xcb_selection_request_event_t& request, uint32 size)
	{
		uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_change_window_attributes(Connection(), request.requestor, XCB_CW_EVENT_MASK, &mask);
		Answer(request, fClient.Atom("INCR"), 32, 1, &size);
	}

	BWindow* fWindow;
	BTextView* fText;
};

TEST_F(X11ClipboardTest, CopiedTextIsOfferedToOtherProgramsAsUtf8)
{
	{
		BAutolock lock(fWindow);
		fText->SetText("Grüße aus Lumo");
		fText->Select(0, 7);
	}
	fWindow->PostMessage(B_COPY);
	Settle();
	xcb_atom_t type = XCB_NONE;
	EXPECT_EQ(Convert("UTF8_STRING", &type), "Grüße");
	EXPECT_EQ(type, fClient.Atom("UTF8_STRING"));
	EXPECT_EQ(Convert("STRING", &type), "Gr\xfc\xdf"
	                                    "e");
	std::string targets = Convert("TARGETS", &type);
	EXPECT_EQ(type, XCB_ATOM_ATOM);
	std::vector<uint32> atoms(targets.size() / 4);
	memcpy(atoms.data(), targets.data(), atoms.size() * 4);
	EXPECT_NE(std::find(atoms.begin(), atoms.end(), fClient.Atom("UTF8_STRING")), atoms.end());
	EXPECT_EQ(Convert("image/png", &type), "(refused)");
}

TEST_F(X11ClipboardTest, PasteTakesAnotherProgramsText)
{
	{
		BAutolock lock(fWindow);
		fText->SetText("");
	}
	xcb_selection_request_event_t request;
	ASSERT_TRUE(OwnAndPaste(&request));
	EXPECT_EQ(request.target, fClient.Atom("UTF8_STRING"));
	const char text[] = "é und ü";
	Answer(request, request.target, 8, sizeof(text) - 1, text);
	Settle();
	EXPECT_EQ(ViewText(), "é und ü");
}

TEST_F(X11ClipboardTest, ALargeCopiedTextGoesToOtherProgramsInPieces)
{
	const std::string text = LargeText(size_t(4) << 20);
	CopyText(text);

	size_t pieces = 0;
	xcb_atom_t type = XCB_NONE;
	std::string received = ReceiveInPieces("UTF8_STRING", &pieces, &type);
	EXPECT_EQ(received.size(), text.size()) << received.substr(0, 80);
	EXPECT_TRUE(received == text) << "the bytes differ";
	EXPECT_GT(pieces, 1u);
	EXPECT_EQ(type, fClient.Atom("UTF8_STRING"));

	// Latin-1 for programs that ask for STRING, in pieces too.
	std::string latin1 = ReceiveInPieces("STRING", &pieces, &type);
	EXPECT_EQ(type, XCB_ATOM_STRING);
	std::string expected;
	for (size_t i = 0; i < text.size(); i++) {
		unsigned char c = text[i];
		expected += c < 0x80 ? char(c) : char(((c & 0x1f) << 6) | (text[++i] & 0x3f));
	}
	EXPECT_TRUE(latin1 == expected) << latin1.size() << " bytes of " << expected.size();
}

TEST_F(X11ClipboardTest, ALargeTextOfAnotherProgramIsPastedWhole)
{
	const std::string text = LargeText(size_t(3) << 20);
	{
		BAutolock lock(fWindow);
		fText->SetText("");
	}
	xcb_selection_request_event_t request;
	ASSERT_TRUE(OwnAndPaste(&request));
	// Announced smaller than it is: the size is a lower bound only.
	AnswerInPieces(request, 1000);
	const size_t pieceSize = 100000;
	size_t sent = 0;
	for (;;) {
		ASSERT_TRUE(fClient.WaitForProperty(request.requestor, request.property,
		                                    XCB_PROPERTY_DELETE, 5000000))
		    << "no request for the piece after " << sent << " bytes";
		size_t piece = std::min(pieceSize, text.size() - sent);
		xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, request.requestor,
		                    request.property, request.target, 8, uint32(piece), text.data() + sent);
		xcb_flush(Connection());
		sent += piece;
		if (piece == 0)
			break;
	}
	Settle();
	std::string pasted = ViewText();
	EXPECT_EQ(pasted.size(), text.size());
	EXPECT_TRUE(pasted == text) << "the bytes differ";
}

struct FailingOwnerCase
{
	const char* name;
	// The size announced, and the pieces the owner sends when asked.
	uint32 announced;
	std::vector<std::string> pieces;
};

void PrintTo(const FailingOwnerCase& owner, std::ostream* out)
{
	*out << owner.name;
}

class X11FailingOwnerTest : public X11ClipboardTest,
                            public ::testing::WithParamInterface<FailingOwnerCase>
{
};

// An owner that announces pieces and never sends one, or announces more than
// a paste takes (and then sends a little): the paste gives nothing, and the
// next one works.
TEST_P(X11FailingOwnerTest, PasteGivesNothingAndTheNextPasteWorks)
{
	{
		BAutolock lock(fWindow);
		fText->SetText("");
	}
	xcb_selection_request_event_t request;
	ASSERT_TRUE(OwnAndPaste(&request));
	AnswerInPieces(request, GetParam().announced);
	for (const std::string& piece : GetParam().pieces) {
		if (!fClient.WaitForProperty(request.requestor, request.property, XCB_PROPERTY_DELETE,
		                             500000))
			break;
		xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, request.requestor,
		                    request.property, request.target, 8, uint32(piece.size()),
		                    piece.data());
		xcb_flush(Connection());
	}
	// The window gives up by itself.
	Settle(20000000);
	EXPECT_EQ(ViewText(), "");

	ASSERT_TRUE(OwnAndPaste(&request));
	const char text[] = "danach";
	Answer(request, request.target, 8, sizeof(text) - 1, text);
	Settle();
	EXPECT_EQ(ViewText(), "danach");
}

INSTANTIATE_TEST_SUITE_P(Owners, X11FailingOwnerTest,
                         ::testing::Values(FailingOwnerCase{"Stalls", 5000000, {}},
                                           FailingOwnerCase{"TooLarge", 0xffffffffu, {"abc", ""}}),
                         [](const ::testing::TestParamInfo<FailingOwnerCase>& info) {
	                         return std::string(info.param.name);
                         });

// A program that asks for a large text and then never takes a piece: other
// programs still get it, and after a while the application stops waiting for
// the first one.
TEST_F(X11ClipboardTest, ARequestorThatStopsReadingIsDroppedWhileOthersAreServed)
{
	const std::string text = LargeText(size_t(2) << 20);
	CopyText(text);

	// A window this client does not listen on: whatever listens there for
	// property changes is the application.
	xcb_window_t stalled = xcb_generate_id(Connection());
	xcb_create_window(Connection(), XCB_COPY_FROM_PARENT, stalled, fClient.Root(), 0, 0, 1, 1, 0,
	                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
	auto othersListen = [&] {
		xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
		    Connection(), xcb_get_window_attributes(Connection(), stalled), NULL);
		bool listening =
		    reply != NULL && (reply->all_event_masks & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
		free(reply);
		return listening;
	};
	ASSERT_TRUE(Ask(stalled, "UTF8_STRING", "STALLED"));
	xcb_atom_t type = XCB_NONE;
	Take(stalled, "STALLED", &type, false);
	EXPECT_EQ(type, fClient.Atom("INCR"));
	EXPECT_TRUE(othersListen());

	size_t pieces = 0;
	std::string received = ReceiveInPieces("UTF8_STRING", &pieces, &type);
	EXPECT_TRUE(received == text) << received.size() << " bytes of " << text.size();
	EXPECT_TRUE(WaitForIdle());

	bool dropped = false;
	for (int32 i = 0; i < 200 && !dropped; i++) {
		snooze(50000);
		dropped = !othersListen();
	}
	EXPECT_TRUE(dropped) << "the application still waits for the stalled requestor";
	xcb_destroy_window(Connection(), stalled);
}

// A made-up request that names one of the application's windows as the
// requestor of a large text: answering it must not change what that window
// listens to (its input would be gone).
TEST_F(X11ClipboardTest, ARequestNamingAWindowOfTheApplicationLeavesItsEventsAlone)
{
	CopyText(LargeText(size_t(1) << 20));
	xcb_connection_t* c = Connection();
	xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
	    c, xcb_get_selection_owner(c, fClient.Atom("CLIPBOARD")), NULL);
	ASSERT_NE(owner, nullptr);
	xcb_window_t native = NativeWindow(fWindow);
	auto masks = [&] {
		xcb_get_window_attributes_reply_t* reply =
		    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, native), NULL);
		uint32 all = reply != NULL ? reply->all_event_masks : 0;
		free(reply);
		return all;
	};
	uint32 before = masks();
	ASSERT_NE(before & XCB_EVENT_MASK_BUTTON_PRESS, 0u);

	xcb_selection_request_event_t request = {};
	request.response_type = XCB_SELECTION_REQUEST;
	request.owner = owner->owner;
	request.requestor = native;
	request.selection = fClient.Atom("CLIPBOARD");
	request.target = fClient.Atom("UTF8_STRING");
	request.property = fClient.Atom("MADE_UP");
	free(owner);
	xcb_send_event(c, 0, request.owner, XCB_EVENT_MASK_NO_EVENT,
	               reinterpret_cast<const char*>(&request));
	Settle();
	xcb_atom_t type = XCB_NONE;
	Take(native, "MADE_UP", &type);
	EXPECT_EQ(type, fClient.Atom("INCR"));
	Settle();
	EXPECT_EQ(masks(), before);
}

} // namespace
