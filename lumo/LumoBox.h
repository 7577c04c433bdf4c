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

	static BArchivable* Instantiate(BMessage* archive);

	virtual void MessageReceived(BMessage* message);
	virtual void AllAttached();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	// Cached until ChildrenChanged().
	virtual void GetPreferredSize(float* width, float* height);

	// Observer notices (B_OBSERVER_NOTICE_CHANGE) arrive here with their
	// "be:observe_change_what".
	virtual void NoticeReceived(int32 what, BMessage* notice);
	virtual int32 Proportion() const;
	// Reaches nested boxes, controls and menu fields; a repeated value
	// changes nothing.
	virtual void SetEnabled(bool enabled);
	virtual status_t ArchiveState(BMessage* state) const;
	virtual status_t UnarchiveState(const BMessage* state, int32 index);
	virtual status_t ResetValues();
	void recUnarchiveState(BView* parent, const BMessage* state, int32 index);
	void recResetValues(BView* parent);

	// Neither setting lays anything out; the next ChildrenChanged() does.
	void SetProportion(int32 proportion);
	void SetSpacingPixels(int32 spacing);
	bool IsVertical() const;
	bool IsEnabled() const;
	int32 SumOfChildProportions() const;

	void layoutChildren();
	// Call after children were added, removed or changed size: re-lays this
	// box and its ancestors, and at the top the LumoWindow that holds them.
	void ChildrenChanged();
	// The band above the children (title and top margin) and the width of
	// the side and bottom margins.
	float labelHeight() const;
	float normalGap() const;

	// Building
	LumoBox* OpenBox(const char* label, int32 proportion, const char* helpText);
	LumoBox* OpenVerticalBox(const char* label, int32 proportion, const char* helpText);
	LumoBox* OpenHorizontalBox(const char* label, int32 proportion, const char* helpText);
	void CloseBox();
	// Applies to the box that is open now, and to the boxes opened in it.
	void SetDefaultMsgCmd(int32 command);
	BMessage* messageWithDefaultAnd(int32 command);
	BView* AddView(BView* view, BView* before, const char* helpText);
	// False when the view is not a direct child of this box. The view is
	// not deleted.
	bool RemoveView(BView* view);

	BStringView* AddStringView(const char* label, const char* name, const char* helpText);
	BButton* AddButton(const char* label, const char* name, const char* helpText, int32 command);
	BCheckBox* AddCheckBox(const char* label, const char* name, const char* helpText,
	                       int32 command);
	BRadioButton* AddRadioButton(const char* label, const char* name, const char* helpText,
	                             int32 command);
	BTextControl* AddTextControl(const char* label, const char* name, const char* helpText,
	                             int32 command);
	LumoOptionPup* AddOptionPup(const char* label, const char* name, const char* helpText,
	                            int32 command);
	// Returns the menu inside the new field, for the caller to fill.
	BPopUpMenu* AddPopUp(const char* label, const char* name, const char* helpText);
	BColorControl* AddColorControl(const char* name, const char* helpText, int32 command);
	// The list (or text view) is returned; its scroll view is what the box
	// holds.
	BListView* AddListView(const char* name, const char* helpText);
	BOutlineListView* AddOutlineListView(const char* name, const char* helpText);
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
	void SetHelpTextOf(const char* text, BView* view);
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
