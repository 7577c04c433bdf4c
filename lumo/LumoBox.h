#pragma once

#include <Box.h>

#include "LumoBoxLayout.h"

#include <typeinfo>
#include <vector>

class BButton;
class LumoValueAndProportion;
class BCheckBox;
class BColorControl;
class BListView;
class BOutlineListView;
class BPopUpMenu;
class BRadioButton;
class BStringView;
class BTextControl;
class BTextView;
class LumoDatePups;
class LumoOptionPup;
class LumoTabView;

// A framed, optionally titled view that stacks its children top to bottom
// (vertical) or left to right (horizontal). It computes its preferred size
// from its children, places and sizes every child itself and shares the
// space beyond its preferred size among them by integer proportions. Boxes
// nest; a window's content is one tree of boxes whose leaves are controls.
//
// The building calls (OpenBox ... CloseBox, Add...) are made on one box,
// usually a window's root; they add to the box currently open below it.
class LumoBox : public BBox
{
public:
	LumoBox();
	// An empty vertical box with the initial settings; the children held as
	// "_views" are rebuilt and removed from the archive.
	LumoBox(BMessage* archive);
	virtual ~LumoBox();

	// Rebuilds a box from an archive made by Archive(), or NULL for another class.
	static BArchivable* Instantiate(BMessage* archive);

	virtual void MessageReceived(BMessage* message);
	// A box without a label takes its parent's colour.
	virtual void AllAttached();
	// A box with a label draws its frame and title; one without draws nothing.
	virtual void Draw(BRect updateRect);
	// Lays the children out again for the new size.
	virtual void FrameResized(float newWidth, float newHeight);
	// Cached until ChildrenChanged().
	virtual void GetPreferredSize(float* width, float* height);

	// Observer notices (B_OBSERVER_NOTICE_CHANGE) arrive here with their
	// "be:observe_change_what".
	virtual void NoticeReceived(int32 what, BMessage* notice);
	// The share of extra room this box takes in its parent (SetProportion()).
	virtual int32 Proportion() const;
	// Reaches nested boxes, controls and menu fields; a repeated value
	// changes nothing.
	virtual void SetEnabled(bool enabled);
	// Adds the value of every named control below this box to state, one field each.
	virtual status_t ArchiveState(BMessage* state) const;
	// Restores the controls below this box from the index-th value of their fields in state.
	virtual status_t UnarchiveState(const BMessage* state, int32 index);
	// Empties every control below this box: off, empty text, first choice, today.
	virtual status_t ResetValues();
	// Internal to the library, not for applications: the walk behind UnarchiveState(), from parent
	// down.
	void recUnarchiveState(BView* parent, const BMessage* state, int32 index);
	// Internal to the library, not for applications: the walk behind ResetValues(), from parent
	// down.
	void recResetValues(BView* parent);

	// Neither setting lays anything out; the next ChildrenChanged() does.
	void SetProportion(int32 proportion);
	// The gap between neighbouring children, 10 pixels unless set.
	void SetSpacingPixels(int32 spacing);
	// True when the children are stacked top to bottom.
	bool IsVertical() const;
	// False after SetEnabled(false).
	bool IsEnabled() const;
	// The sum of the proportions of the children, which share extra room by it.
	int32 SumOfChildProportions() const;

	// Internal to the library, not for applications: places and sizes the children in the current
	// bounds.
	void layoutChildren();
	// Call after children were added, removed or changed size: re-lays this
	// box and its ancestors, and at the top the LumoWindow that holds them.
	void ChildrenChanged();
	// Internal to the library, not for applications: the band above the
	// children (title and top margin).
	float labelHeight() const;
	// Internal to the library, not for applications: the width of the side
	// and bottom margins.
	float normalGap() const;

	// Building
	// Adds a box (vertical, as a new box is) with a translated label and opens it; the building
	// calls that follow add to it until CloseBox().
	LumoBox* OpenBox(const char* label, int32 proportion, const char* helpText);
	// Adds a box that stacks top to bottom and opens it for the calls that follow.
	LumoBox* OpenVerticalBox(const char* label, int32 proportion, const char* helpText);
	// Adds a box that stacks left to right and opens it for the calls that follow.
	LumoBox* OpenHorizontalBox(const char* label, int32 proportion, const char* helpText);
	// Closes the box opened last; the calls that follow add to its parent.
	void CloseBox();
	// Applies to the box that is open now, and to the boxes opened in it.
	void SetDefaultMsgCmd(int32 command);
	// Internal to the library, not for applications: a new message with command, or with the
	// default command when command is 0 (NULL without either).
	BMessage* messageWithDefaultAnd(int32 command);
	// Adds a view of the caller's own to the open box, before another child or at the end, with a
	// help text.
	BView* AddView(BView* view, BView* before, const char* helpText);
	// False when the view is not a direct child of this box. The view is
	// not deleted.
	bool RemoveView(BView* view);

	// Adds a line of translated text.
	BStringView* AddStringView(const char* label, const char* name, const char* helpText);
	// Adds a button that sends command (or the default command) when pressed.
	BButton* AddButton(const char* label, const char* name, const char* helpText, int32 command);
	// Adds a check box that sends command (or the default command) when toggled.
	BCheckBox* AddCheckBox(const char* label, const char* name, const char* helpText,
	                       int32 command);
	// Adds a radio button; radio buttons in one box exclude each other.
	BRadioButton* AddRadioButton(const char* label, const char* name, const char* helpText,
	                             int32 command);
	// Adds a labelled one-line text field that sends command on Enter and when it loses the focus
	// changed.
	BTextControl* AddTextControl(const char* label, const char* name, const char* helpText,
	                             int32 command);
	// Adds an option pop-up for the caller to fill with AddOption().
	LumoOptionPup* AddOptionPup(const char* label, const char* name, const char* helpText,
	                            int32 command);
	// Returns the menu inside the new field, for the caller to fill.
	BPopUpMenu* AddPopUp(const char* label, const char* name, const char* helpText);
	// Adds a colour control that sends command when the colour changes.
	BColorControl* AddColorControl(const char* name, const char* helpText, int32 command);
	// The list (or text view) is returned; its scroll view is what the box
	// holds.
	BListView* AddListView(const char* name, const char* helpText);
	// Adds a scrolled outline list and returns the list.
	BOutlineListView* AddOutlineListView(const char* name, const char* helpText);
	// Adds a scrolled multi-line text view and returns it; command is not used yet.
	BTextView* AddTextView(const char* name, const char* helpText, int32 command);
	// A date picker of day, month and year pop-ups (LumoDatePups.cpp).
	LumoDatePups* AddDatePups(const char* label, const char* name, const char* helpText,
	                          int32 command);
	// Turns every child of the current open box into a tab of a new tab
	// view, which it returns (LumoTabView.cpp).
	LumoTabView* ConvertToTabview();

	// Help texts shown in a LumoWindow's status line under the mouse.
	// SetHelpText: this box only, translated. SetHelpTextOf: the view and
	// its whole subtree, untranslated; NULL removes them.
	void SetHelpText(const char* text);
	// See SetHelpText().
	void SetHelpTextOf(const char* text, BView* view);
	// Internal to the library, not for applications: takes the help text off view.
	static void removeHelptextFilterOf(BView* view);

private:
	// Where a child's proportion comes from, found once per child: again
	// only when another view, or one of another class, takes its place.
	struct ChildRole
	{
		BView* view;
		const std::type_info* type;
		LumoValueAndProportion* valued;
		LumoBox* box;
	};

	void _InitData();
	int32 _ProportionOf(BView* child, size_t position) const;

	bool fVertical;
	bool fEnabled;
	LumoBox* fCurrentOpenBox;
	int32 fDefaultMsgCmd;
	// Pixel extents (reported size + 1); negative until computed.
	float fCachedWidth;
	float fCachedHeight;
	int32 fProportion;
	int32 fSpacing;
	// By position among the children (the label view included).
	mutable std::vector<ChildRole> fRoles;
	// A pass's records, kept for the next one.
	std::vector<BView*> fLaidOut;
	std::vector<LumoLayoutItem> fItems;
	std::vector<BRect> fFrames;
};
