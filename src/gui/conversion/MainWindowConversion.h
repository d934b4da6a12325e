#pragma once

namespace qm {

class ConverterWindow;
class MainWindow;

// The main window's part of batch conversion: Convert (the converter loaded hidden, given the
// main window's destination and Scenario as values, started), Abort (only while a run goes),
// Wizard and the "Converter" command (an action of that objectName on the main window; the
// converter shown modally). A command that needs items warns "The video files list is empty."
// and runs the Add action first.
//
// The converter's signals are connected here: while a run goes Convert is off and the main
// window's caption shows the run; the Scenario the converter makes the default becomes the main
// window's choice; its Edit brings the program's Scenario editor up modal over it.
void installConverterCommands(MainWindow *main);

// The main window's converter, loaded (and connected) on first use and kept until the main
// window goes.
ConverterWindow *converterWindow(MainWindow *main);

// The commands, as the buttons run them.
void convertList(MainWindow *main);
void abortRun(MainWindow *main);
void showConverterTool(MainWindow *main);

} // namespace qm
