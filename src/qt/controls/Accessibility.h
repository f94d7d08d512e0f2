#pragma once

class QWidget;

// What a screen reader sees of the forms' own controls. The forms install this once, before they
// build their controls; installing it again does nothing.
//
// - The two windows and their panels leave out of their children the controls marked hidden, so
//   that a text drawn twice for its shadow is read once and a decorative picture not at all.
// - A title label is a static text whose text can be read piece by piece (a text interface), and
//   it reports itself off screen while the marquee has carried it out of its strip.
// - A picture is a graphic, named by its accessible name.
// - A picture button, and a button over a picture (the skin's ▶), is a push button that a screen
// reader can press; a disabled one is not
//   focusable (it cannot take the focus).
void installAccessibleInterfaces();

// Leaves `widget` out of what assistive technology sees: a shadow copy of a text or a decorative
// picture. Its parent must be one of the forms, a panel or a plain frame.
void hideFromAssistiveTechnology(QWidget* widget);
bool isHiddenFromAssistiveTechnology(const QWidget* widget);
