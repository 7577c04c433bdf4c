/*
 * Shows a grid of 256 palette colours and lets the user pick one by mouse or arrow keys. The
 * control value is the colour itself, packed into 32 bits, not a cell index; the highlighted cell
 * is worked out from it each time as the nearest palette entry. A colour set by the program is
 * therefore kept exactly even if no cell matches it. Picking goes from a point or key to a cell
 * index, then through PaletteColor() to SetValue(). Layout and cell size determine the preferred
 * size, and the hit test and drawing share the same cell arithmetic.
 */
#include <ColorControl.h>

#include <Window.h>

#include <cmath>

B_REGISTER_ARCHIVABLE(BColorControl);

namespace {

const int32 kCellCount = 256;
const int32 kCubeSteps = 6;
const int32 kCubeSize = kCubeSteps * kCubeSteps * kCubeSteps;
const int32 kGreyCount = kCellCount - kCubeSize;
// The outline around the grid.
const float kMargin = 1;

// The layout's number doubles as the count of columns and as a divisor of the 256 cells, so
// nothing else may reach fLayout.
bool validLayout(int32 layout)
{
	return layout == B_CELLS_4x64 || layout == B_CELLS_8x32 || layout == B_CELLS_16x16 ||
	       layout == B_CELLS_32x8 || layout == B_CELLS_64x4;
}

// Red sits in the top byte and alpha in the lowest: opaque black is 255. A red of 128 or more
// makes the int32 value negative, which is why readers cast it back to uint32 before unpack().
uint32 pack(rgb_color color)
{
	return (uint32(color.red) << 24) | (uint32(color.green) << 16) | (uint32(color.blue) << 8) |
	       color.alpha;
}

rgb_color unpack(uint32 value)
{
	return make_color(uint8(value >> 24), uint8(value >> 16), uint8(value >> 8), uint8(value));
}

BRect frameFor(BPoint leftTop, int32 columns, float cellSize)
{
	int32 rows = kCellCount / columns;
	// The right and bottom edges of a BRect are inclusive, hence the -1. With 32 columns of size
	// 6, the width is 32 * 6 + 2 - 1 = 193, which covers 194 pixels.
	return BRect(leftTop.x, leftTop.y, leftTop.x + columns * cellSize + 2 * kMargin - 1,
	             leftTop.y + rows * cellSize + 2 * kMargin - 1);
}

float validCellSize(float size)
{
	// A cell must have room for its highlight; NaN and less become that.
	return size >= 3 ? floorf(size) : 3;
}

} // namespace

BColorControl::BColorControl(BPoint leftTop, color_control_layout layout, float cellSize,
                             const char* name, BMessage* message, bool)
    : BControl(
          frameFor(leftTop, validLayout(layout) ? layout : B_CELLS_32x8, validCellSize(cellSize)),
          name, NULL, message, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
      fLayout(validLayout(layout) ? layout : B_CELLS_32x8), fCellSize(validCellSize(cellSize))
{
	SetValueNoUpdate(int32(pack(make_color(0, 0, 0, 255))));
}

BColorControl::BColorControl(BMessage* archive)
    : BControl(archive), fLayout(B_CELLS_32x8), fCellSize(validCellSize(6))
{
	int32 layout;
	// A missing or unknown layout leaves the 32x8 default in place, and the stored cell size
	// passes the same check as one given in code.
	if (archive->FindInt32("_layout", &layout) == B_OK && validLayout(layout))
		fLayout = color_control_layout(layout);
	float size;
	if (archive->FindFloat("_csize", &size) == B_OK)
		fCellSize = validCellSize(size);
}

BColorControl::~BColorControl() {}

BArchivable* BColorControl::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BColorControl"))
		return NULL;
	return new BColorControl(archive);
}

status_t BColorControl::Archive(BMessage* archive, bool deep) const
{
	status_t status = BControl::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddInt32("_layout", fLayout);
	archive->AddFloat("_csize", fCellSize);
	return B_OK;
}

rgb_color BColorControl::PaletteColor(int32 index)
{
	if (index < 0 || index >= kCellCount)
		return make_color(0, 0, 0, 255);
	if (index < kCubeSize) {
		// The index is read as three base-six digits, red first, each worth 51. Index 47 is 1, 1,
		// 5 and gives (51, 51, 255).
		const uint8 step = 255 / (kCubeSteps - 1);
		return make_color(uint8(index / (kCubeSteps * kCubeSteps) * step),
		                  uint8(index / kCubeSteps % kCubeSteps * step),
		                  uint8(index % kCubeSteps * step), 255);
	}
	// The greys fall between the cube's own six, eight in each step.
	const int32 perStep = kGreyCount / (kCubeSteps - 1);
	// Dividing each step by nine puts eight greys strictly between two cube greys, with no
	// duplicates. Index 216 gives 51 / 9, rounded to 6; index 225 gives 51 + 2 * 51 / 9, rounded
	// to 62.
	const int32 grey = index - kCubeSize;
	const float step = 255.0f / (kCubeSteps - 1);
	const uint8 level =
	    uint8(lroundf((grey / perStep) * step + (grey % perStep + 1) * step / (perStep + 1)));
	return make_color(level, level, level, 255);
}

void BColorControl::SetValue(int32 value)
{
	// The old cell must be found before the value is replaced. Two colours nearest to the same
	// cell look alike here, so the new value is stored without a redraw.
	int32 before = _SelectedCell();
	BControl::SetValueNoUpdate(value);
	int32 after = _SelectedCell();
	if (before != after) {
		Invalidate(_CellFrame(before));
		Invalidate(_CellFrame(after));
	}
}

void BColorControl::SetValue(rgb_color color)
{
	SetValue(int32(pack(color)));
}

rgb_color BColorControl::ValueAsColor()
{
	return unpack(uint32(Value()));
}

void BColorControl::SetLayout(color_control_layout layout)
{
	if (!validLayout(layout) || layout == fLayout)
		return;
	// Set before resizing, because GetPreferredSize() works from the new column count.
	fLayout = layout;
	ResizeToPreferred();
	Invalidate();
}

color_control_layout BColorControl::Layout() const
{
	return fLayout;
}

void BColorControl::SetCellSize(float size)
{
	size = validCellSize(size);
	if (size == fCellSize)
		return;
	fCellSize = size;
	ResizeToPreferred();
	Invalidate();
}

float BColorControl::CellSize() const
{
	return fCellSize;
}

void BColorControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
}

int32 BColorControl::_Columns() const
{
	return fLayout;
}

int32 BColorControl::_Rows() const
{
	return kCellCount / fLayout;
}

int32 BColorControl::_CellAt(BPoint where) const
{
	float x = where.x - kMargin;
	float y = where.y - kMargin;
	// Checked before the division: the cast truncates towards zero, so a point slightly left of or
	// above the grid would otherwise land in the first column or row. Written as a negation, the
	// test turns NaN away too.
	if (!(x >= 0 && y >= 0))
		return -1;
	int32 column = int32(x / fCellSize);
	int32 row = int32(y / fCellSize);
	if (column >= _Columns() || row >= _Rows())
		return -1;
	// Cells are numbered row by row. With 32 columns of size 6, the point (13, 7) is in column 2
	// of row 1, which is cell 34.
	return row * _Columns() + column;
}

BRect BColorControl::_CellFrame(int32 index) const
{
	// An index out of range yields the default, invalid rectangle.
	if (index < 0 || index >= kCellCount)
		return BRect();
	float left = kMargin + (index % _Columns()) * fCellSize;
	float top = kMargin + (index / _Columns()) * fCellSize;
	return BRect(left, top, left + fCellSize - 1, top + fCellSize - 1);
}

// Finds the smallest squared distance in red, green and blue; alpha plays no part. On a tie the
// lower index wins. The largest distance, 3 * 255 * 255 = 195075, fits an int32 easily.
int32 BColorControl::_SelectedCell() const
{
	rgb_color color = unpack(uint32(Value()));
	int32 best = 0;
	int32 bestDistance = INT32_MAX;
	for (int32 i = 0; i < kCellCount; i++) {
		rgb_color cell = PaletteColor(i);
		int32 dr = int32(cell.red) - color.red;
		int32 dg = int32(cell.green) - color.green;
		int32 db = int32(cell.blue) - color.blue;
		int32 distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			best = i;
			bestDistance = distance;
			if (distance == 0)
				break;
		}
	}
	return best;
}

void BColorControl::_SelectCell(int32 index)
{
	if (index < 0 || index >= kCellCount)
		return;
	SetValue(PaletteColor(index));
}

void BColorControl::Draw(BRect updateRect)
{
	const bool enabled = IsEnabled();
	for (int32 i = 0; i < kCellCount; i++) {
		BRect cell = _CellFrame(i);
		if (!cell.Intersects(updateRect))
			continue;
		rgb_color color = PaletteColor(i);
		if (!enabled)
			color = tint_color(color, B_LIGHTEN_1_TINT);
		SetHighColor(color);
		FillRect(cell);
	}

	SetHighColor(ShowsFocus() ? FocusColor() : BorderColor());
	StrokeRect(Bounds());

	// Black and white together show on any colour.
	if (enabled) {
		// Drawn after all the cells, so that no cell paints over it. A disabled control shows no
		// selection.
		BRect selected = _CellFrame(_SelectedCell());
		SetHighColor(0, 0, 0);
		StrokeRect(selected);
		SetHighColor(255, 255, 255);
		StrokeRect(selected.InsetByCopy(1, 1));
	}
}

void BColorControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BColorControl::MouseDown(BPoint where)
{
	int32 cell = IsEnabled() ? _CellAt(where) : -1;
	if (cell < 0) {
		BControl::MouseDown(where);
		return;
	}
	SetTracking(true);
	_SelectCell(cell);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BColorControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking()) {
		int32 cell = _CellAt(where);
		// Outside the grid the last cell picked stays selected while tracking continues.
		if (cell >= 0)
			_SelectCell(cell);
	}
	BControl::MouseMoved(where, transit, dragMessage);
}

void BColorControl::MouseUp(BPoint where)
{
	if (!IsTracking()) {
		BControl::MouseUp(where);
		return;
	}
	SetTracking(false);
	int32 cell = _CellAt(where);
	if (cell >= 0)
		_SelectCell(cell);
	// Invoked once per click or drag, at its end, even when the button is released outside the
	// grid; the moves before it only change the value.
	Invoke();
}

void BColorControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// Movement starts at the nearest cell, so a colour outside the palette is replaced by a
	// neighbour of its closest match.
	int32 cell = _SelectedCell();
	int32 column = cell % _Columns();
	int32 row = cell / _Columns();
	switch (bytes[0]) {
	case B_LEFT_ARROW:
		column--;
		break;
	case B_RIGHT_ARROW:
		column++;
		break;
	case B_UP_ARROW:
		row--;
		break;
	case B_DOWN_ARROW:
		row++;
		break;
	default:
		// Not BControl::KeyDown(): a colour has nothing to toggle.
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The selection does not wrap: an arrow key at the edge is swallowed, without an Invoke().
	if (column < 0 || column >= _Columns() || row < 0 || row >= _Rows())
		return;
	_SelectCell(row * _Columns() + column);
	Invoke();
}

void BColorControl::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

void BColorControl::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
}

void BColorControl::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BColorControl::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

void BColorControl::GetPreferredSize(float* width, float* height)
{
	// The same formula as in the constructor, so a control resized to its preferred size fits its
	// grid and outline exactly.
	BRect frame = frameFor(BPoint(0, 0), _Columns(), fCellSize);
	if (width != NULL)
		*width = frame.Width();
	if (height != NULL)
		*height = frame.Height();
}

void BColorControl::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

status_t BColorControl::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
