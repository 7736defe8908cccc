// Everything the platform declares, for code that wants the whole Windows
// surface in one include. Each header stands on its own as well.
#pragma once

#include "win/types.h"
#include "win/errors.h"

#if __has_include("win/memory.h")
#include "win/memory.h"
#endif
#if __has_include("win/strings.h")
#include "win/strings.h"
#endif
#if __has_include("win/sysinfo.h")
#include "win/sysinfo.h"
#endif
#if __has_include("win/sync.h")
#include "win/sync.h"
#endif
#if __has_include("win/time.h")
#include "win/time.h"
#endif
#if __has_include("win/files.h")
#include "win/files.h"
#endif
#if __has_include("win/ini.h")
#include "win/ini.h"
#endif
#if __has_include("win/registry.h")
#include "win/registry.h"
#endif
#if __has_include("win/modules.h")
#include "win/modules.h"
#endif
#if __has_include("win/resources.h")
#include "win/resources.h"
#endif
#if __has_include("win/process.h")
#include "win/process.h"
#endif
#if __has_include("win/devmode.h")
#include "win/devmode.h"
#endif
