#include "ui/control_ids.h"

int ID_TOOLBAR = 0;
int ID_TB_CLOSE = 0;
int ID_TB_SEP1 = 0;
int ID_TB_ADD = 0;
int ID_TB_SEP2 = 0;
int ID_TB_BACK = 0;
int ID_TB_FORWARD = 0;
int ID_TB_STOP = 0;
int ID_TB_REFRESH = 0;
int ID_COMMAND1 = 0;
int ID_ADDRESS = 0;
int ID_GO = 0;
int ID_TABCONTROL1 = 0;

void AssignControlIDs()
{
    // The toolbar and its commands; the two separator numbers are only kept
    // free, no control or message carries them.
    ID_TOOLBAR = 5100;
    ID_TB_CLOSE = 5101;
    ID_TB_SEP1 = 5102;
    ID_TB_ADD = 5103;
    ID_TB_SEP2 = 5104;
    ID_TB_BACK = 5105;
    ID_TB_FORWARD = 5106;
    ID_TB_STOP = 5107;
    ID_TB_REFRESH = 5108;

    ID_COMMAND1 = 1000;
    ID_ADDRESS = 1001;
    ID_GO = 1002;
    ID_TABCONTROL1 = 1003;
}
