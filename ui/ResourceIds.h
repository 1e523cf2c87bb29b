// Resource ids shared by darvex.rc and the code.
#pragma once

#define IDI_DARVEX 1
