// The Windows headers, included the same way by every file of this folder.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>

// Names of the Window interface and of folder:: that windows.h takes as macros.
#undef MessageBox
#undef Yield
#undef ReplaceFile
