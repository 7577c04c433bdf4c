#pragma once

#include <SupportDefs.h>

// Commands of the gallery's menus and controls.
enum
{
	kCmdAbout = 'GAbt',
	kCmdQuit = 'GQui',
	kCmdShowProportions = 'GPro',
	kCmdLockStatus = 'GLck',
	kCmdUnlockStatus = 'GUnl',
	kCmdClearStatus = 'GClr',
	kCmdApply = 'GApl',
	kCmdChoice = 'GCho',
	kCmdSize = 'GSiz',
	kCmdQuality = 'GQlt',
	kCmdFormat = 'GFmt',
	kCmdNameEntered = 'GNam',
	kCmdMailEntered = 'GMai',
	kCmdColour = 'GCol',
	kCmdFruitSelected = 'GFru',
	kCmdKitSelected = 'GKit'
};

// Unique ids of the gallery's windows; both keep their frames in one file.
const int32 kMainWindowId = 'GALm';
const int32 kProportionsWindowId = 'GALp';
constexpr const char* kGallerySettingsName = "lumo-gallery";
