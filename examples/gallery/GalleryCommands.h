#pragma once

#include <SupportDefs.h>

// Commands of the gallery's menus and controls.
enum
{
	kCmdAbout = 'GAbt',
	kCmdQuit = 'GQui',
	kCmdShowProportions = 'GPro',
	kCmdShowTabs = 'GTab',
	kCmdLockStatus = 'GLck',
	kCmdUnlockStatus = 'GUnl',
	kCmdClearStatus = 'GClr',
	kCmdFitNotes = 'GFit',
	kCmdApply = 'GApl',
	kCmdChoice = 'GCho',
	kCmdSize = 'GSiz',
	kCmdQuality = 'GQlt',
	kCmdFormat = 'GFmt',
	kCmdNameEntered = 'GNam',
	kCmdMailEntered = 'GMai',
	kCmdColour = 'GCol',
	kCmdFruitSelected = 'GFru',
	kCmdKitSelected = 'GKit',
	kCmdDate = 'GDat',
	kCmdShowForm = 'GFrm',
	kCmdWarning = 'GWrn',
	kCmdConfirm = 'GCnf',
	kCmdConfirmAnswered = 'GCna',
	kCmdAskName = 'GAsk',
	kCmdNameAnswered = 'GAna',
	kCmdFormSave = 'GFsv',
	kCmdFormRestore = 'GFrs',
	kCmdFormReset = 'GFrt',
	kCmdFormTheme = 'GFth',
	kCmdFormColour = 'GFcl',
	kCmdShowModels = 'GMdl',
	kCmdShowPopUps = 'GPop',
	kCmdPopUpEntry = 'GPen',
	kCmdPopUpKeepEntry = 'GPke',
	kCmdPopUpTheme = 'GPth',
	kCmdPopUpState = 'GPst',
	kCmdPopUpSaveState = 'GPsv',
	kCmdShowTreeEditor = 'GTed',
	kCmdShowTreeWatcher = 'GTwa',
	kCmdTreeSelected = 'GTse',
	kCmdTreeInvoked = 'GTin',
	kCmdRunProgress = 'GRun',
	kCmdProgressStep = 'GStp'
};

// Unique ids of the gallery's windows; all keep their frames in one file.
const int32 kMainWindowId = 'GALm';
const int32 kProportionsWindowId = 'GALp';
const int32 kTabsWindowId = 'GALt';
const int32 kFormWindowId = 'GALf';
const int32 kPopUpsWindowId = 'GALu';
constexpr const char* kGallerySettingsName = "lumo-gallery";
// The form window's values, in the same settings directory.
constexpr const char* kFormStateName = "lumo-gallery-form";
// The pop-ups window's theme choice and its folder of saved states.
constexpr const char* kThemeSettingsName = "lumo-gallery-theme";
constexpr const char* kStatesFolderName = "lumo-gallery-states";
const int32 kModelsWindowId = 'GALl';
// The models window's list model and its form of contacts.
constexpr const char* kColoursModelName = "lumo-gallery-colours";
constexpr const char* kModelsFormStateName = "lumo-gallery-models-form";
const int32 kTreeEditorWindowId = 'GALe';
const int32 kTreeWatcherWindowId = 'GALw';
// The served tree of the tree windows, in the same settings directory.
constexpr const char* kTreeFileName = "lumo-gallery-tree";
