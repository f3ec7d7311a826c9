#pragma once
// Keeps a child control's distance to all four edges of its parent as the parent is resized,
// so that the control grows and shrinks with it.

class QWidget;

// Takes the distances from the control's geometry at the time of the call.
void AnchorToAllSides(QWidget* control);
