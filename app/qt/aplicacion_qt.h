#pragma once

// What the Qt view sets up once for the whole application.

namespace pontexa::app {

// Call after the QApplication exists: the application's title, Qt's own
// Spanish texts for its file dialog and message boxes, and metric-compatible
// stand-ins for the form's fonts where they are missing.
void PrepararAplicacion();

// The screen cursor, one application-wide setting (not a stack): the
// hourglass, or back to normal.
void CursorDeEsperaEnLaAplicacion(bool activo);

}  // namespace pontexa::app
