// Resource and command ids of the program.
#pragma once

#include "framework/AfxRes.h"

#define IDR_MAINFRAME 128
#define IDI_ABOUT 130
#define IDD_ABOUTBOX 100

// Commands that only a command message carrying their id can send.
#define ID_DIG_STEP 32771
#define ID_DIG_RESTART 32772
#define ID_DIG_ALL 32773

#define ID_SIZE_6X8 32775
#define ID_MAZE_GENERATE 32776
#define ID_SIZE_9X12 32778
#define ID_SIZE_12X16 32779
#define ID_SIZE_15X20 32780
#define ID_SIZE_18X24 32781
#define ID_SIZE_21X28 32782
#define ID_SIZE_24X32 32783
#define ID_HELP_PRICE 32785
#define ID_HELP_INSTRUCTIONS 32786
