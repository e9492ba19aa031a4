// Control IDs of the main window and its controls, assigned at start-up
// before any window exists.
#pragma once

extern int ID_TOOLBAR;
extern int ID_TB_CLOSE;
extern int ID_TB_SEP1;
extern int ID_TB_ADD;
extern int ID_TB_SEP2;
extern int ID_TB_BACK;
extern int ID_TB_FORWARD;
extern int ID_TB_STOP;
extern int ID_TB_REFRESH;
extern int ID_COMMAND1;
extern int ID_ADDRESS;
extern int ID_GO;
extern int ID_TABCONTROL1;

void AssignControlIDs();
