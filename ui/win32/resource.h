#pragma once

// Resource ids of Tamarvell.rc.
#define IDI_TAMARVELL 1
#define IDB_BANNER 101

// Control ids of the main window.
#define IDC_B1 1001
#define IDC_NEW 1002
#define IDC_BUTTON1 1003
#define IDC_L 1004
#define IDC_C1 1005
#define IDC_BUTTON2 1006
#define IDC_PB 1007
#define IDC_PB1 1008
#define IDC_I 1009
