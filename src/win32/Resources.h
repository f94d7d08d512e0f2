#pragma once

// Resource numbers of Launcher.exe (Launcher.rc). Each picture has its twice-size form at the
// number + 1, used from 150 % on.
#define IDI_LAUNCHER 1

#define IDP_SKIN 100
#define IDP_SKIN_2X 101
#define IDP_BTN_POWERDVD 110
#define IDP_BTN_POWERDVD_2X 111
#define IDP_BTN_GDIVX 120
#define IDP_BTN_GDIVX_2X 121
#define IDP_BTN_WMP 130
#define IDP_BTN_WMP_2X 131
#define IDP_BTN_SYSTEMPACK 140
#define IDP_BTN_SYSTEMPACK_2X 141
#define IDP_BTN_INIEDIT 150
#define IDP_BTN_INIEDIT_2X 151
#define IDP_CLOSE 160
#define IDP_CLOSE_2X 161
#define IDP_LOGO 170
#define IDP_LOGO_2X 171

// The pictures are stored gzip-compressed (the skin alone would be 4 MB as it is): a kind of
// resource of the program's own.
#define RT_PICTURE 256
