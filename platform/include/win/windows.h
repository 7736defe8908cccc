// Everything the platform declares, for code that wants the whole Windows
// surface in one include. Each header stands on its own as well.
#pragma once

#include "win/types.h"
#include "win/errors.h"

#include "win/memory.h"
#include "win/strings.h"
#include "win/sysinfo.h"
#include "win/sync.h"
#include "win/time.h"
#include "win/files.h"
#include "win/ini.h"
#include "win/registry.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/process.h"
#include "win/devmode.h"
