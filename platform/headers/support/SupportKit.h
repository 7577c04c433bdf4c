#pragma once

// Every header of the support kit.
#include <Archivable.h>
#include <Autolock.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <Debug.h>
#include <Errors.h>
#include <List.h>
#include <Locker.h>
#include <StopWatch.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>
