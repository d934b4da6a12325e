#pragma once

namespace qm {

class ConverterWindow;
class MainWindow;

// The main window's part of batch conversion: Convert (the converter loaded hidden, given the
// main window's destination and Scenario, started), Abort (only while a run goes), Wizard and
// the "Converter" command (an action of that objectName on the main window; the converter shown
// modally). A command that needs items warns "The video files list is empty." and runs the Add
// action first.
void InstallConverterCommands(MainWindow *main);

// The main window's converter, loaded on first use and kept until the main window goes.
ConverterWindow *converterWindow(MainWindow *main);

// The commands, as the buttons run them.
void ConvertList(MainWindow *main);
void AbortRun(MainWindow *main);
void ShowConverterTool(MainWindow *main);

} // namespace qm
