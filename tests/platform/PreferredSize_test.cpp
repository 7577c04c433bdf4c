// Controls keep their label's measurements between calls to
// GetPreferredSize(): whatever changes the label or the font must show in
// the next answer, exactly as a control made afresh in that state gives it.

#include <gtest/gtest.h>

#include <Button.h>
#include <CheckBox.h>
#include <Control.h>
#include <Font.h>
#include <RadioButton.h>
#include <StringView.h>

#include "WindowTestFixture.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// A control with no sizing of its own: BControl's preferred size.
class PlainControl : public BControl
{
public:
	explicit PlainControl(const char* label)
	    : BControl(BRect(0, 0, -1, -1), "plain", label, NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
	               B_WILL_DRAW)
	{
	}
};

// Changes its label without passing through the class's own SetLabel().
template <class Control> class BaseLabelled : public Control
{
public:
	using Control::Control;
	void SetLabel(const char* label) override { BControl::SetLabel(label); }
};

struct Kind
{
	const char* name;
	std::function<BView*(const char* text)> make;
	std::function<void(BView*, const char*)> setText;
	std::function<const char*(BView*)> text;
};

const BRect kNone(0, 0, -1, -1);

template <class Control> Kind ControlKind(const char* name)
{
	return Kind{name,
	            [](const char* text) -> BView* {
		            return new BaseLabelled<Control>(kNone, "v", text, nullptr);
	            },
	            [](BView* view, const char* text) { static_cast<BControl*>(view)->SetLabel(text); },
	            [](BView* view) { return static_cast<BControl*>(view)->Label(); }};
}

struct Size
{
	float width;
	float height;
	bool operator==(const Size& other) const
	{
		return width == other.width && height == other.height;
	}
	bool operator!=(const Size& other) const { return !(*this == other); }
};

Size PreferredSize(BView* view)
{
	Size size{-1, -1};
	view->GetPreferredSize(&size.width, &size.height);
	return size;
}

// What a view of the same kind made now, with the same text and font, wants.
Size FreshSize(const Kind& kind, BView* model)
{
	std::unique_ptr<BView> fresh(kind.make(kind.text(model)));
	BFont font;
	model->GetFont(&font);
	fresh->SetFont(&font);
	return PreferredSize(fresh.get());
}

class PreferredSizeTest : public WindowTestFixture
{
};

TEST_F(PreferredSizeTest, FollowsEveryChangeOfLabelAndFont)
{
	const Kind kinds[] = {
	    ControlKind<BButton>("button"),
	    ControlKind<BCheckBox>("check box"),
	    ControlKind<BRadioButton>("radio button"),
	    Kind{"control",
	         [](const char* text) -> BView* { return new BaseLabelled<PlainControl>(text); },
	         [](BView* view, const char* text) { static_cast<BControl*>(view)->SetLabel(text); },
	         [](BView* view) { return static_cast<BControl*>(view)->Label(); }},
	    Kind{"string view",
	         [](const char* text) -> BView* { return new BStringView(kNone, "v", text); },
	         [](BView* view, const char* text) { static_cast<BStringView*>(view)->SetText(text); },
	         [](BView* view) { return static_cast<BStringView*>(view)->Text(); }},
	};

	struct Step
	{
		const char* what;
		std::function<void(const Kind&, BView*)> apply;
	};
	// Each step changes what the view wants; kept in this order.
	const Step steps[] = {
	    {"a longer text",
	     [](const Kind& kind, BView* view) {
		     kind.setText(view, "A label a good deal longer than the first one");
	     }},
	    {"a shorter text",
	     [](const Kind& kind, BView* view) { kind.setText(view, "Wide wide wide"); }},
	    {"other letters, as many",
	     [](const Kind& kind, BView* view) { kind.setText(view, "iiii iiii iiii"); }},
	    {"a larger size through SetFont()",
	     [](const Kind&, BView* view) {
		     BFont font;
		     view->GetFont(&font);
		     font.SetSize(30);
		     view->SetFont(&font, B_FONT_SIZE);
	     }},
	    {"a smaller size through SetFontSize()",
	     [](const Kind&, BView* view) { view->SetFontSize(9); }},
	    {"another family at the same size",
	     [](const Kind&, BView* view) {
		     BFont font(be_fixed_font);
		     font.SetSize(9);
		     view->SetFont(&font);
	     }},
	    {"a bold font in a pushed state",
	     [](const Kind&, BView* view) {
		     view->PushState();
		     BFont font(be_bold_font);
		     font.SetSize(20);
		     view->SetFont(&font);
	     }},
	    {"the state popped again", [](const Kind&, BView* view) { view->PopState(); }},
	    {"no text", [](const Kind& kind, BView* view) { kind.setText(view, NULL); }},
	    {"text again", [](const Kind& kind, BView* view) { kind.setText(view, "Wide wide wide"); }},
	};

	for (const Kind& kind : kinds) {
		SCOPED_TRACE(kind.name);
		std::unique_ptr<BView> view(kind.make("Label"));
		Size before = PreferredSize(view.get());
		EXPECT_EQ(before, PreferredSize(view.get()));
		for (const Step& step : steps) {
			SCOPED_TRACE(step.what);
			step.apply(kind, view.get());
			Size expected = FreshSize(kind, view.get());
			Size got = PreferredSize(view.get());
			EXPECT_EQ(got.width, expected.width);
			EXPECT_EQ(got.height, expected.height);
			EXPECT_NE(expected, before) << "the step should change the preferred size";
			before = got;
		}
	}
}

// A text set from the control's own label, and one that reuses the old
// text's memory, are measured for what they say.
TEST_F(PreferredSizeTest, MeasuresTextThatReusesTheOldOnesMemory)
{
	BButton button(kNone, "v", "Short", NULL);
	Size first = PreferredSize(&button);
	std::string longer = "Short, and a great deal longer than that";
	button.SetLabel(longer.c_str());
	Size second = PreferredSize(&button);
	EXPECT_GT(second.width, first.width);
	// From the label's own text: the same words, the same size.
	button.SetLabel(button.Label());
	EXPECT_EQ(PreferredSize(&button), second);
	button.SetLabel(button.Label() + 7);
	BButton fresh(kNone, "v", longer.c_str() + 7, NULL);
	EXPECT_EQ(PreferredSize(&button), PreferredSize(&fresh));
}

} // namespace
