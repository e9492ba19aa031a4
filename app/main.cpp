// Process entry of Pelitravion. The command line is not read.
#include "app/main_loop.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunPelitravion();
}
