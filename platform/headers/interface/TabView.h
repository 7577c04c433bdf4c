#pragma once

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <View.h>

class BList;
class BMessage;
class BTabView;

enum tab_position
{
	B_TAB_FIRST = 999,
	B_TAB_FRONT,
	B_TAB_ANY
};

// One page of a BTabView: a label and the view shown while the tab is
// selected. The tab owns its view: deleting the tab, or giving it another
// view, deletes the one it had.
class BTab : public BArchivable
{
public:
	// The label starts as the view's name.
	BTab(BView* contentsView = NULL);
	// Reads "_label", "_disable" and, in a deep archive, the view ("_view").
	BTab(BMessage* archive);
	virtual ~BTab();

	// A new tab from an archive of class BTab, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;
	virtual status_t Perform(perform_code code, void* arg);

	// The tab's own text; the view keeps its name (programs find views and
	// key their state by name, whatever the tab says).
	const char* Label() const;
	// Sets the label (copied).
	virtual void SetLabel(const char* label);

	// True for the tab whose view is shown.
	bool IsSelected() const;
	// Selecting adds the view to `owner` (the tab view's container);
	// deselecting takes it out again, and the tab keeps it.
	virtual void Select(BView* owner);
	// Takes the tab's view out of the container.
	virtual void Deselect();

	// A disabled tab draws lighter and the user cannot select it.
	virtual void SetEnabled(bool enabled);
	// False after SetEnabled(false).
	bool IsEnabled() const;

	// Gives the tab the keyboard focus of its tab view.
	void MakeFocus(bool inFocus = true);
	// True when the tab has the keyboard focus.
	bool IsFocus() const;

	// Sets the view the tab shows (owned); the old one is deleted.
	virtual void SetView(BView* view);
	// The view the tab shows.
	BView* View() const;

	// Draws the focus mark in frame of owner.
	virtual void DrawFocusMark(BView* owner, BRect frame);
	// Draws the label in frame of owner.
	virtual void DrawLabel(BView* owner, BRect frame);
	// `full` draws the whole tab, not only what changes with selection.
	virtual void DrawTab(BView* owner, BRect frame, tab_position position, bool full = true);

private:
	friend class BTabView;

	BTab(const BTab&) = delete;
	BTab& operator=(const BTab&) = delete;

	char* fLabel;
	BView* fView;
	// The tab view holding the tab, which draws its label.
	BTabView* fTabView;
	bool fEnabled;
	bool fSelected;
	bool fFocus;
};

// Pages behind a row of tabs. Only the selected tab's view is in the view
// tree, as the child of ContainerView(), which fills the area below the
// tabs; the other views wait in their tabs, outside any window. Selecting
// a tab moves its view to the container's origin and gives it the
// container's size.
//
// A click on a tab selects it; with the focus, the left and right arrows
// select the tab beside the selected one. Deleting the tab view deletes
// its tabs and their views, attached or not.
class BTabView : public BView
{
public:
	// A tab view at frame; tab widths follow width.
	BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
	         uint32 resizingMode = B_FOLLOW_ALL,
	         uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP |
	                        B_FRAME_EVENTS | B_NAVIGABLE);
	// Tabs come from "_l_items", the selection from "_sel".
	BTabView(BMessage* archive);
	virtual ~BTabView();

	// A new tab view from an archive of class BTabView, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// The container is not archived; a deep archive holds each tab with its
	// view.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;
	virtual status_t Perform(perform_code code, void* arg);

	// Selects the first tab when none is selected.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();

	virtual void MessageReceived(BMessage* message);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void Pulse();

	// Out of range, nothing changes.
	virtual void Select(int32 index);
	// -1 when no tab is selected.
	int32 Selection() const;

	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focused = true);
	// Moves the keyboard focus to the tab at index.
	virtual void SetFocusTab(int32 tab, bool focused);
	// The tab with the keyboard focus, or -1.
	int32 FocusTab() const;

	virtual void Draw(BRect updateRect);
	// Draws the tabs and returns the selected one's frame.
	virtual BRect DrawTabs();
	// Draws the frame around the container.
	virtual void DrawBox(BRect selectedTabRect);
	// In the tab view's coordinates; invalid out of range.
	virtual BRect TabFrame(int32 index) const;

	virtual void SetFlags(uint32 flags);
	virtual void SetResizingMode(uint32 mode);

	// The largest preferred size of the tabs' views, plus the tabs and the
	// border; never narrower than the row of tabs.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);

	// With a NULL tab a new BTab is made for the view. A view that is in a
	// tree is taken out of it first.
	virtual void AddTab(BView* target, BTab* tab = NULL);
	// Hands the tab back, with its view out of the tree; NULL out of range.
	virtual BTab* RemoveTab(int32 tabIndex);

	// The tab at index, or NULL.
	virtual BTab* TabAt(int32 index) const;

	// B_WIDTH_AS_USUAL gives each tab a common width (wider for a long
	// label), B_WIDTH_FROM_WIDEST the width of the widest label, and
	// B_WIDTH_FROM_LABEL its own label's width.
	virtual void SetTabWidth(button_width width);
	// How the tabs' widths are chosen.
	button_width TabWidth() const;

	// The default is the font's line height plus room above and below.
	virtual void SetTabHeight(float height);
	// The height of the tabs.
	float TabHeight() const;

	// The frame drawn around the container; it also sets the room between
	// the container and the tab view's edges.
	virtual void SetBorder(border_style border);
	// The frame around the container.
	border_style Border() const;

	// The view that holds the selected tab's view.
	BView* ContainerView() const;

	// The number of tabs.
	int32 CountTabs() const;
	// The view of the tab at tabIndex, or NULL.
	BView* ViewForTab(int32 tabIndex) const;
	// The index of tab, or -1.
	int32 IndexOf(BTab* tab) const;

private:
	friend class BTab;

	BTabView(const BTabView&) = delete;
	BTabView& operator=(const BTabView&) = delete;

	void _InitData(button_width width);
	float _BorderWidth() const;
	BRect _ContainerFrame() const;
	void _LayoutContainer();
	float _TabWidth(int32 index) const;
	// The next enabled tab from `index` in direction `step`, or -1.
	int32 _EnabledTabFrom(int32 index, int32 step) const;
	void _InvalidateTabs();

	BList* fTabList;
	BView* fContainerView;
	button_width fTabWidthSetting;
	border_style fBorder;
	float fTabHeight;
	int32 fSelection;
	int32 fFocus;
};
