#pragma once
// What runs when the process starts: the application object, the three forms in their order,
// the Options dialog's table opened next to the executable, then the message loop.

// Answers the process's exit code: 0 after the main window was closed, 1 when start-up failed.
int ProgramBody(int argc, char** argv);

// The steps after the QApplication exists, so that tests can run them in their own process.
// Answers the exit code as ProgramBody does.
int RunProgram();
