// The menu bar of the event window.
#pragma once

class wxMenuBar;

// "&Soubor" with the documents' commands, the export and print and the
// recent files; "&Data" with the months and the filter; then the main
// menu's settings, bars and help.
wxMenuBar* BuildEventWindowMenu();
