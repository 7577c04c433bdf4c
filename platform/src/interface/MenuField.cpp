/*
 * Shows a label beside a button that displays a menu's current choice and opens the menu below
 * itself. The button, MenuFieldBar, is a menu bar whose one item has the field's menu as its
 * submenu, so opening and closing run through BMenuBar's session code. BMenuField itself looks
 * after the label, the focus mark, the divider between the two parts and the archive, and it
 * passes label clicks and opening keys to the button. All three constructors go through _InitData,
 * which builds the button, and _LayoutBar places it again when the divider or the field's size
 * changes.
 */
#include <MenuField.h>

#include <Message.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <String.h>
#include <Window.h>

#include "interface/ControlPrivate.h"
#include "interface/MenuWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using BPrivate::CopyString;
using BPrivate::MenuData;
using BPrivate::MenuMetrics;

B_REGISTER_ARCHIVABLE(BMenuField);

namespace {

// Room around the button for the focus mark.
const float kMargin = 1;
// Between the end of the label and the divider, when the field places the
// divider itself.
const float kLabelGap = 5;
// Small, so that narrow fields (a day of the month) still show their text.
const float kTextInset = 3;
// The pop-up marker's part at the button's right end.
const float kMarkerWidth = 12;

} // namespace

namespace BPrivate {

// The button of a menu field: a menu bar with one item, drawn as a box with
// the item's label and a pop-up marker, whose menu opens below it.
class MenuFieldBar : public BMenuBar
{
public:
	// The frame starts at zero size because the field's _LayoutBar gives the button its place and
	// width.
	MenuFieldBar(BMenuField* field)
	    : BMenuBar(BRect(0, 0, 0, 0), "_mc_mb_", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_ITEMS_IN_ROW,
	               false),
	      fField(field)
	{
		// Keeps BMenuBar from making this the key menu bar, from opening the menu on mere pointer
		// movement and from stepping to other titles.
		fData->isFieldBar = true;
		// The field decides the button's size, so a changed layout only needs a redraw here.
		fData->layoutChanged = [this]() {
			if (Window() != NULL)
				Invalidate();
		};
	}

	void Open(bool select)
	{
		// A menu that is already open is left alone, so a second key or label click doesn't open
		// it again.
		if (fData->coordinated == NULL)
			_OpenTitle(0, select);
	}

	void Close() { _CloseMenus(false); }

	bool IsOpen() const { return fData->coordinated != NULL; }

	virtual void Draw(BRect)
	{
		BRect bounds = Bounds();
		const bool enabled = IsEnabled();
		rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
		rgb_color face = tint_color(background, enabled ? B_LIGHTEN_1_TINT : B_NO_TINT);
		if (IsOpen())
			face = tint_color(background, B_DARKEN_1_TINT);
		SetHighColor(face);
		FillRect(bounds);
		SetHighColor(tint_color(background, enabled ? B_DARKEN_4_TINT : B_DARKEN_2_TINT));
		StrokeRect(bounds);

		rgb_color text = enabled ? ui_color(B_MENU_ITEM_TEXT_COLOR)
		                         : tint_color(background, B_DISABLED_LABEL_TINT);
		float markerWidth = fField->fShowMarker ? kMarkerWidth : 0;
		if (fField->fShowMarker) {
			float middle = floorf((bounds.top + bounds.bottom) / 2);
			// The marker is 8 wide and centred in the last 12 units: with bounds.right at 100, x
			// is 94 and the triangle spans 90 to 98.
			float x = bounds.right - kMarkerWidth / 2;
			SetHighColor(text);
			FillTriangle(BPoint(x - 4, middle - 2), BPoint(x + 4, middle - 2),
			             BPoint(x, middle + 2));
		}

		BMenuItem* item = ItemAt(0);
		const char* label = item != NULL ? item->Label() : NULL;
		if (label == NULL || label[0] == '\0')
			return;
		float available = bounds.Width() - kTextInset - markerWidth;
		BString shown(label);
		if (StringWidth(label) > available) {
			BFont font;
			GetFont(&font);
			// A very narrow button can have less than no room: a width of 10 with the marker gives
			// 10 - 3 - 12 = -5, which is raised to 0 here.
			font.TruncateString(&shown, B_TRUNCATE_END, std::max(0.0f, available));
		}
		// Centres the text in the button. Height() is one less than the number of pixel rows,
		// hence the + 1: a height of 19 and a text height of 14 put the top of the text floor(6 /
		// 2) = 3 below the button's, and the ascent leads from there to the baseline.
		float textHeight = MenuMetrics::TextHeight(this);
		float baseline =
		    bounds.top + floorf((bounds.Height() + 1 - textHeight) / 2) + MenuMetrics::Ascent(this);
		SetLowColor(face);
		SetHighColor(text);
		SetDrawingMode(B_OP_OVER);
		DrawString(shown.String(), BPoint(bounds.left + kTextInset, baseline));
		SetDrawingMode(B_OP_COPY);
	}

	virtual void MouseDown(BPoint where)
	{
		if (!fField->IsEnabled())
			return;
		BMenuBar::MouseDown(where);
	}

	// Room for the widest label the button can come to show.
	virtual void GetPreferredSize(float* width, float* height)
	{
		float widest = 0;
		if (BMenuItem* item = ItemAt(0)) {
			if (item->Label() != NULL)
				widest = StringWidth(item->Label());
			if (BMenu* menu = item->Submenu()) {
				// Measuring the menu's items too means the button needn't grow when a longer one
				// is chosen. ItemAt gives NULL past the last item, which ends the loop.
				for (int32 i = 0; BMenuItem* choice = menu->ItemAt(i); i++) {
					if (choice->Label() != NULL)
						widest = std::max(widest, StringWidth(choice->Label()));
				}
			}
		}
		// A widest label of 50.4 gives 51 + 3 + 3 = 57, or 69 with the marker.
		if (width != NULL)
			*width = ceilf(widest) + kTextInset + 3 + (fField->fShowMarker ? kMarkerWidth : 0);
		if (height != NULL)
			*height = MenuMetrics::BarHeight(this);
	}

private:
	// Not owned: the field is this bar's parent view. Drawing, sizing and presses read the field's
	// state through it.
	BMenuField* fField;
};

} // namespace BPrivate

using BPrivate::MenuFieldBar;

// B_FRAME_EVENTS is added whatever the caller passes, because FrameResized must be called for the
// button to be laid out again.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS)
{
	_InitData(label, menu, false);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       bool fixedSize, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS)
{
	_InitData(label, menu, fixedSize);
}

BMenuField::BMenuField(BMessage* archive) : BView(archive)
{
	const char* label = NULL;
	archive->FindString("_label", &label);
	BMenu* menu = NULL;
	BMessage menuArchive;
	if (archive->FindMessage("_menu", &menuArchive) == B_OK) {
		BArchivable* object = instantiate_object(&menuArchive);
		menu = dynamic_cast<BMenu*>(object);
		// An archived object that isn't a BMenu is deleted here, and _InitData then puts an empty
		// pop-up menu in its place.
		if (menu == NULL)
			delete object;
	}
	SetFlags(Flags() | B_FRAME_EVENTS);
	_InitData(label, menu, archive->GetBool("_fixed", false));
	// The settings below must come after _InitData, which sets the divider from the label and
	// resets the alignment and the enabled state.
	float divider;
	if (archive->FindFloat("_divide", &divider) == B_OK)
		SetDivider(divider);
	int32 align;
	if (archive->FindInt32("_align", &align) == B_OK && align >= B_ALIGN_LEFT &&
	    align <= B_ALIGN_CENTER)
		fAlignment = alignment(align);
	if (archive->GetBool("_disable", false))
		SetEnabled(false);
}

// Sets the members before the button is made and laid out, because _LayoutBar reads fDivider. A
// NULL menu is replaced by an empty pop-up menu, so fMenu can be used without a test afterwards,
// as Archive does.
void BMenuField::_InitData(const char* label, BMenu* menu, bool fixedSize)
{
	fLabel = CopyString(label);
	fMenu = menu != NULL ? menu : new BPopUpMenu("");
	fAlignment = B_ALIGN_LEFT;
	fEnabled = true;
	fFixedSize = fixedSize;
	fShowMarker = true;
	fNavigableWhenEnabled = false;
	// Puts the divider just past the label: a label 40.2 wide gives 41 + 5 = 46, and no label
	// gives 0.
	fDivider = fLabel != NULL ? ceilf(StringWidth(fLabel)) + kLabelGap : 0;

	fMenuBar = new MenuFieldBar(this);
	fMenuBar->AddItem(fMenu);
	// Only the width of the given frame is kept. The height follows from the font, so a bar height
	// of 20 makes the field 22 high.
	ResizeTo(Bounds().Width(), _BarHeight() + 2 * kMargin);
	AddChild(fMenuBar);
	_LayoutBar();
}

// Only the label is freed here. The button goes with the field's child views, and the menu belongs
// to the button's item.
BMenuField::~BMenuField()
{
	free(fLabel);
}

BArchivable* BMenuField::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenuField"))
		return NULL;
	return new BMenuField(archive);
}

status_t BMenuField::Archive(BMessage* archive, bool deep) const
{
	// The button is made again from the menu, so children are left out.
	status_t status = BView::Archive(archive, false);
	if (status != B_OK)
		return status;
	if (fLabel != NULL)
		archive->AddString("_label", fLabel);
	archive->AddFloat("_divide", fDivider);
	archive->AddInt32("_align", fAlignment);
	// The two flags are written only when they differ from what the archive constructor assumes
	// without them.
	if (!fEnabled)
		archive->AddBool("_disable", true);
	if (fFixedSize)
		archive->AddBool("_fixed", true);
	BMessage menuArchive;
	status = fMenu->Archive(&menuArchive, deep);
	if (status == B_OK)
		status = archive->AddMessage("_menu", &menuArchive);
	return status;
}

float BMenuField::_BarHeight() const
{
	return MenuMetrics::BarHeight(this);
}

// The same sum as in the button's Draw, moved down by the button's offset in the field, so label
// and choice share a baseline while both views use the same font.
float BMenuField::_LabelBaseline() const
{
	float textHeight = MenuMetrics::TextHeight(this);
	return kMargin + floorf((_BarHeight() + 1 - textHeight) / 2) + MenuMetrics::Ascent(this);
}

// Stretches the button from the divider to the right edge, less the margin for the focus mark.
// With a divider of 46 and bounds.right at 199, left is 47 and the width 199 - 1 - 47 = 151, so
// the button ends at 198. A field too narrow for that gets a width of 0, not a negative one.
void BMenuField::_LayoutBar()
{
	BRect bounds = Bounds();
	float left = std::max(0.0f, fDivider) + kMargin;
	float width = std::max(0.0f, bounds.right - kMargin - left);
	fMenuBar->MoveTo(left, kMargin);
	fMenuBar->ResizeTo(width, _BarHeight());
}

// #pragma mark - Hooks

void BMenuField::Draw(BRect)
{
	rgb_color panel =
	    ViewColor() == B_TRANSPARENT_COLOR ? ui_color(B_PANEL_BACKGROUND_COLOR) : ViewColor();
	if (fLabel != NULL && fLabel[0] != '\0') {
		// The label may use everything left of the divider: whoever set the
		// divider chose the gap.
		float room = std::max(0.0f, fDivider - 1);
		BString shown(fLabel);
		float width = StringWidth(fLabel);
		if (width > room && room > 0) {
			BFont font;
			GetFont(&font);
			font.TruncateString(&shown, B_TRUNCATE_END, room);
			width = StringWidth(shown.String());
		}
		// With a divider of 46 the room is 45, so a label 41 wide starts at 4 when aligned right
		// and at 2 when centred.
		float x = 0;
		if (fAlignment == B_ALIGN_RIGHT)
			x = room - width;
		else if (fAlignment == B_ALIGN_CENTER)
			x = (room - width) / 2;
		SetLowColor(panel);
		SetHighColor(fEnabled ? ui_color(B_CONTROL_TEXT_COLOR)
		                      : tint_color(panel, B_DISABLED_LABEL_TINT));
		SetDrawingMode(B_OP_OVER);
		DrawString(shown.String(), BPoint(floorf(std::max(0.0f, x)), _LabelBaseline()));
		SetDrawingMode(B_OP_COPY);
	}
	// The mark lies in the margin around the button. It depends on the enabled state, the focus
	// and the active window, so SetEnabled, MakeFocus and WindowActivated each ask for a redraw.
	if (fEnabled && IsFocus() && Window() != NULL && Window()->IsActive()) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(fMenuBar->Frame().InsetByCopy(-kMargin, -kMargin));
	}
}

void BMenuField::AttachedToWindow()
{
	// Takes on the parent's colour so the field blends in. A transparent parent has no colour to
	// give, and the panel colour is used instead.
	rgb_color color = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (Parent() != NULL && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		color = Parent()->ViewColor();
	SetViewColor(color);
	SetLowColor(color);
	BView::AttachedToWindow();
}

void BMenuField::AllAttached()
{
	BView::AllAttached();
}

void BMenuField::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BMenuField::AllDetached()
{
	BView::AllDetached();
}

void BMenuField::MouseDown(BPoint where)
{
	// A click on the label opens the menu as well.
	if (fEnabled)
		fMenuBar->Open(false);
	else
		BView::MouseDown(where);
}

void BMenuField::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BMenuField::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	// Keys open the menu with select set to true, as BMenuBar's _Step does, while clicks pass
	// false. Testing for a single byte leaves out multi-byte characters.
	if (fEnabled && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_DOWN_ARROW)) {
		fMenuBar->Open(true);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	if (Window() != NULL)
		Invalidate();
}

void BMenuField::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BMenuField::WindowActivated(bool active)
{
	// Only the focus mark depends on the window being active, so a field without focus needn't be
	// redrawn.
	if (IsFocus())
		Invalidate();
	BView::WindowActivated(active);
}

void BMenuField::FrameMoved(BPoint newPosition)
{
	BView::FrameMoved(newPosition);
}

// The button follows just the left and top edges, so its width has to be set again here.
void BMenuField::FrameResized(float newWidth, float newHeight)
{
	_LayoutBar();
	BView::FrameResized(newWidth, newHeight);
}

// #pragma mark - Attributes

BMenu* BMenuField::Menu() const
{
	return fMenu;
}

BMenuBar* BMenuField::MenuBar() const
{
	return fMenuBar;
}

BMenuItem* BMenuField::MenuItem() const
{
	return fMenuBar->ItemAt(0);
}

// The divider stays where it is, so Draw fits the new label into the old room.
void BMenuField::SetLabel(const char* label)
{
	if (BPrivate::ReplaceString(&fLabel, label) && Window() != NULL)
		Invalidate();
}

const char* BMenuField::Label() const
{
	return fLabel;
}

void BMenuField::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// Closed before the bar is disabled, so that no menu stays open for a field that can't be
	// used.
	if (!enabled)
		fMenuBar->Close();
	fMenuBar->SetEnabled(enabled);
	// Like a control, a disabled field is left out of keyboard navigation.
	BPrivate::UpdateNavigable(this, enabled, &fNavigableWhenEnabled);
	if (Window() != NULL) {
		Invalidate();
		fMenuBar->Invalidate();
	}
}

bool BMenuField::IsEnabled() const
{
	return fEnabled;
}

void BMenuField::SetAlignment(alignment label)
{
	fAlignment = label;
	if (Window() != NULL)
		Invalidate();
}

alignment BMenuField::Alignment() const
{
	return fAlignment;
}

void BMenuField::SetDivider(float divider)
{
	// Raised to 0 before the comparison, so setting -5 on a divider already at 0 changes nothing.
	divider = std::max(0.0f, divider);
	if (divider == fDivider)
		return;
	fDivider = divider;
	_LayoutBar();
	if (Window() != NULL)
		Invalidate();
}

float BMenuField::Divider() const
{
	return fDivider;
}

void BMenuField::ShowPopUpMarker()
{
	fShowMarker = true;
	if (Window() != NULL)
		fMenuBar->Invalidate();
}

void BMenuField::HidePopUpMarker()
{
	fShowMarker = false;
	if (Window() != NULL)
		fMenuBar->Invalidate();
}

// Counts the label at full width even if the divider is nearer: a divider of 30 and a label 41
// wide give max(30, 46) = 46, and a bar 69 wide then makes 46 + 2 + 69 = 117.
void BMenuField::GetPreferredSize(float* width, float* height)
{
	float labelPart = fDivider;
	if (fLabel != NULL && fLabel[0] != '\0')
		labelPart = std::max(labelPart, ceilf(StringWidth(fLabel)) + kLabelGap);
	float barWidth, barHeight;
	fMenuBar->GetPreferredSize(&barWidth, &barHeight);
	if (width != NULL)
		*width = labelPart + 2 * kMargin + barWidth;
	if (height != NULL)
		*height = barHeight + 2 * kMargin;
}

void BMenuField::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}
