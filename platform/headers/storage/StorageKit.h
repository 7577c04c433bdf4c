#pragma once

// Every header of the storage kit.
#include <Directory.h>
#include <Entry.h>
#include <EntryList.h>
#include <File.h>
#include <FilePanel.h>
#include <FindDirectory.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <SafeFile.h>
#include <Statable.h>
#include <StorageDefs.h>
