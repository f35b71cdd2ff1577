#pragma once
// Installs the message box that the program shows on screen (a QMessageBox over the active
// window, on the user-interface thread whichever thread asks).
void installMessageBoxes();
