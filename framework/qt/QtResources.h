// Conversions from the framework's resource data to what Qt shows: texts, icon images,
// accelerator keys and dialog units.
#pragma once

#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QSize>
#include <QString>
#include <string>

#include "framework/Resources.h"

// A text for display: the line breaks of the resources ("\n\r", "\r\n", a lone "\r") become
// one "\n" each.
QString QtDisplayText(const std::string& text);

// The text of a static control without SS_NOPREFIX: "&" marks a mnemonic and is not shown,
// "&&" shows one "&".
QString QtStripMnemonics(const QString& text);

// The icon as an image of its own size; pixels marked transparent, and indices outside the
// palette, are transparent.
QImage QtIconImage(const CIconRes& icon);

// The key of an accelerator entry with its modifiers; empty when the key has no Qt
// equivalent.
QKeySequence QtAccelKeySequence(const CAccelRes& accel);

// The font that dialogs use in place of the template's: a common 8-point sans-serif face.
QFont QtDialogFont();

// The dialog base units of a font: the average width of the letters A-Z and a-z (rounded)
// and the font's height, in pixels. A dialog unit is a quarter of the first horizontally and
// an eighth of the second vertically.
QSize QtDialogBaseUnits(const QFont& font);
