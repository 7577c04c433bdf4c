/*
 * Checks colour arithmetic, the table of interface colours and the basic colour and pattern
 * constants. Tinting is compared with a formula written out here and also with literal results, so
 * a mistake shared by both formulas would still show. The interface colours are global state that
 * one test overrides and puts back.
 */
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The classic formula, rounded to the nearest value.
uint8 ExpectedComponent(uint8 c, float tint)
{
	// Below 1 the component moves towards 255 by the share 1 - tint, above 1 it shrinks towards 0.
	// For example, 216 at 1.147 is 216 * 0.853 = 184.2, so 184; 100 at 0.59 is 100 + 155 * 0.41 =
	// 163.55, so 164.
	double value = tint < 1 ? c + (255 - c) * (1 - double(tint)) : c * (2 - double(tint));
	// Clamping comes before the conversion, because a value outside 0 to 255 would not survive the
	// cast to uint8.
	return uint8(std::lround(std::fmin(255, std::fmax(0, value))));
}

TEST(ColorTest, TintConstantsOnWhiteGreyAndBlack)
{
	const struct
	{
		const char* name;
		float tint;
		// The literal pins the constant itself; the results below are computed from the constant
		// and would follow a wrong one.
		float value;
	} tints[] = {
	    {"B_LIGHTEN_MAX_TINT", B_LIGHTEN_MAX_TINT, 0.0f},
	    {"B_LIGHTEN_2_TINT", B_LIGHTEN_2_TINT, 0.385f},
	    {"B_LIGHTEN_1_TINT", B_LIGHTEN_1_TINT, 0.590f},
	    {"B_NO_TINT", B_NO_TINT, 1.0f},
	    {"B_DARKEN_1_TINT", B_DARKEN_1_TINT, 1.147f},
	    {"B_DARKEN_2_TINT", B_DARKEN_2_TINT, 1.295f},
	    {"B_DARKEN_3_TINT", B_DARKEN_3_TINT, 1.407f},
	    {"B_DARKEN_4_TINT", B_DARKEN_4_TINT, 1.555f},
	    {"B_DARKEN_MAX_TINT", B_DARKEN_MAX_TINT, 2.0f},
	};
	// The unusual alpha values show that tinting leaves alpha alone.
	const rgb_color white = make_color(255, 255, 255, 200);
	const rgb_color black = make_color(0, 0, 0, 100);
	const rgb_color panel = make_color(216, 216, 216);
	for (const auto& t : tints) {
		SCOPED_TRACE(t.name);
		EXPECT_FLOAT_EQ(t.tint, t.value);

		const rgb_color tintedWhite = tint_color(white, t.tint);
		const rgb_color tintedBlack = tint_color(black, t.tint);
		// White cannot get lighter and black cannot get darker, so these sides of the scale are
		// given without the formula.
		const uint8 whiteValue = t.tint <= 1 ? 255 : ExpectedComponent(255, t.tint);
		const uint8 blackValue = t.tint >= 1 ? 0 : ExpectedComponent(0, t.tint);
		EXPECT_EQ(tintedWhite, make_color(whiteValue, whiteValue, whiteValue, 200));
		EXPECT_EQ(tintedBlack, make_color(blackValue, blackValue, blackValue, 100));
		const uint8 panelValue = ExpectedComponent(216, t.tint);
		EXPECT_EQ(tint_color(panel, t.tint), make_color(panelValue, panelValue, panelValue));
	}
	// Fixed points of the scale, independent of the formula above.
	EXPECT_EQ(tint_color(black, B_LIGHTEN_MAX_TINT), make_color(255, 255, 255, 100));
	EXPECT_EQ(tint_color(white, B_DARKEN_MAX_TINT), make_color(0, 0, 0, 200));
	EXPECT_EQ(tint_color(make_color(216, 216, 216), B_DARKEN_1_TINT), make_color(184, 184, 184));
	EXPECT_EQ(tint_color(make_color(216, 216, 216), B_DARKEN_2_TINT), make_color(152, 152, 152));
}

TEST(ColorTest, TintKeepsComponentsApartAndNamedTints)
{
	const rgb_color color = make_color(200, 100, 0);
	// Three different components would reveal a mixed-up channel: 200 * 0.705 = 141, 100 * 0.705 =
	// 70.5 rounded up to 71, and 0 stays 0.
	EXPECT_EQ(tint_color(color, B_DARKEN_2_TINT), make_color(141, 71, 0));
	EXPECT_EQ(tint_color(color, B_LIGHTEN_1_TINT), make_color(223, 164, 105));
	EXPECT_FLOAT_EQ(B_DISABLED_LABEL_TINT, B_DARKEN_3_TINT);
	EXPECT_FLOAT_EQ(B_HIGHLIGHT_BACKGROUND_TINT, B_DARKEN_2_TINT);
	EXPECT_FLOAT_EQ(B_DISABLED_MARK_TINT, B_LIGHTEN_2_TINT);
}

TEST(ColorTest, UiColorsAndOverrides)
{
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(216, 216, 216));
	EXPECT_EQ(ui_color(B_MENU_BACKGROUND_COLOR), make_color(219, 219, 219));
	EXPECT_EQ(ui_color(B_DOCUMENT_BACKGROUND_COLOR), make_color(255, 255, 255));
	EXPECT_EQ(ui_color(B_PANEL_TEXT_COLOR), make_color(0, 0, 0));
	// The numbers of the roles are pinned too, so inserting a role in the middle would fail here.
	EXPECT_EQ(B_PANEL_BACKGROUND_COLOR, 1);
	EXPECT_EQ(B_LINK_TEXT_COLOR, 33);
	EXPECT_EQ(B_FAILURE_COLOR, 101);

	// The override is visible to the whole process, so the old colour is kept and restored for
	// later tests.
	const rgb_color original = ui_color(B_CONTROL_HIGHLIGHT_COLOR);
	set_ui_color(B_CONTROL_HIGHLIGHT_COLOR, make_color(1, 2, 3, 4));
	EXPECT_EQ(ui_color(B_CONTROL_HIGHLIGHT_COLOR), make_color(1, 2, 3, 4));
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(216, 216, 216));
	set_ui_color(B_CONTROL_HIGHLIGHT_COLOR, original);
	EXPECT_EQ(ui_color(color_which(999)), make_color(0, 0, 0)) << "unknown roles are black";
}

TEST(ColorTest, ColorAndPatternValues)
{
	rgb_color color = make_color(1, 2, 3);
	EXPECT_EQ(color.alpha, 255);
	EXPECT_EQ(color.set_to(9, 8, 7, 6), make_color(9, 8, 7, 6));
	// Only alpha differs here, so the comparison must include it.
	EXPECT_NE(color, make_color(9, 8, 7, 5));
	EXPECT_EQ(B_TRANSPARENT_COLOR, make_color(0x77, 0x74, 0x77, 0));
	EXPECT_EQ(B_TRANSPARENT_32_BIT, B_TRANSPARENT_COLOR);
	for (int row = 0; row < 8; row++) {
		EXPECT_EQ(B_SOLID_HIGH.data[row], 0xff);
		EXPECT_EQ(B_SOLID_LOW.data[row], 0x00);
		// Alternating 10101010 and 01010101 rows make a checkerboard.
		EXPECT_EQ(B_MIXED_COLORS.data[row], row % 2 == 0 ? 0xaa : 0x55);
	}
}

} // namespace
