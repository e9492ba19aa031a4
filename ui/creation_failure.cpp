#include "ui/creation_failure.h"

CreationFailure MainWindowFailure;

void NoteCreationFailure(const std::string& step, DWORD error)
{
    if (!MainWindowFailure.step.empty())
        return;
    MainWindowFailure.step = step;
    MainWindowFailure.error = error;
}

void ClearCreationFailure()
{
    MainWindowFailure = CreationFailure();
}
