// What the program says about itself: in the About dialog and in darvex.exe's version
// resource. Plain defines, so that the resource compiler reads them too.
#pragma once

#define DARVEX_PRODUCT_NAME "Darvex"
#define DARVEX_FILE_DESCRIPTION "Darvex, a viewer and extractor of POD2 archives"
#define DARVEX_EXE_NAME "darvex.exe"
#define DARVEX_COPYRIGHT "Copyright (C) 2026 The Darvex team"
