// The numbers of the program's resources, shared by the resource script and the code.
#pragma once

#define WEGNETZ_ICON_PROGRAM 1
#define WEGNETZ_ICON_SAVE 101
#define WEGNETZ_ICON_EXIT 102
#define WEGNETZ_ICON_WARNING 103
#define WEGNETZ_ICON_FOLDER_OPEN 104
#define WEGNETZ_ICON_FOLDER_CLOSED 105
#define WEGNETZ_ICON_DRIVE 106
#define WEGNETZ_ICON_INFO 107
#define WEGNETZ_ICON_ILLUSTRATION 108
#define WEGNETZ_CURSOR_SAVE 201
#define WEGNETZ_CURSOR_EXIT 202
