#pragma once

namespace qm {

class ConverterWindow;
class MainWindow;

// The main window's part of batch conversion: Convert (the converter loaded hidden, given the
// main window's destination and Scenario as values, started), Abort (only while a run goes),
// Wizard (the converter shown modally, as the "Converter" command of the main window's commands
// shows it). A command that needs items warns "The video files list is empty." and runs the
// Add action (the main window's action "AddFile") first.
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

// Commands that need items: with none, the empty-list message and the Add action. True when the
// grid has rows afterwards.
bool ensureItems(MainWindow *main);
// The steps before a tool over the main list opens: the destination gets its '/' and goes first
// in the history, then ensureItems(). True when the tool may open.
bool prepareToolWithMainList(MainWindow *main);

} // namespace qm
