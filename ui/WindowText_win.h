// A window's text, as the program reads it everywhere.
#pragma once

#include <windows.h>

#include <string>

std::string WindowText(HWND window);
