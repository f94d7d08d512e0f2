#pragma once

#include "Text.h"

#include <windows.h>

// Text drawn by the launcher itself (the title and the caption's copy) in the font selected into
// `dc`. A text holding characters outside the Basic Multilingual Plane (emoji, rarer CJK) goes
// through Uniscribe, which draws each surrogate pair as one character and takes a font that has it
// when the window font lacks it; GDI's TextOutW draws the two halves as two missing glyphs where
// no language pack routes it through Uniscribe itself. Every other text is drawn by TextOutW, as
// it always was.

// The width of `text` in pixels.
int textWidth(HDC dc, TextView text);

// `text` with the top left of its first character at (x, y), in `colour`, over what lies below
// where the background mode is TRANSPARENT.
void drawText(HDC dc, int x, int y, TextView text, COLORREF colour);
