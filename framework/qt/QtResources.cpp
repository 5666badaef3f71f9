/*
 * Turns resource data into Qt values: strings into display text, palette icons into ARGB images,
 * accelerator entries into key sequences, and a font into the pixel units that dialogs are laid
 * out in. The functions keep no state and do not depend on one another. Input that cannot be
 * converted is not reported as an error: it gives an empty result or leaves a pixel transparent.
 */
#include "QtResources.h"

#include <QFontMetrics>

QString QtDisplayText(const std::string& text) {
    const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c == u'\n' || c == u'\r') {
            out += u'\n';
            // A pair of different break characters is one line break.
            if (i + 1 < in.size()) {
                const QChar next = in.at(i + 1);
                // Two equal characters stay two breaks, so "\n\n" keeps its blank line and
                // "\r\n\r\n" becomes "\n\n".
                if ((next == u'\n' || next == u'\r') && next != c) {
                    ++i;
                }
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString QtStripMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after "&" is copied without being looked at itself, so "&&&x" gives "&x".
        // An "&" at the very end marks nothing and is kept.
        if (text.at(i) == u'&' && i + 1 < text.size()) {
            ++i;  // "&x" shows x; "&&" shows "&"
        }
        out += text.at(i);
    }
    return out;
}

QImage QtIconImage(const CIconRes& icon) {
    if (icon.nWidth <= 0 || icon.nHeight <= 0) {
        return QImage();
    }
    QImage image(icon.nWidth, icon.nHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const std::size_t nPixels = static_cast<std::size_t>(icon.nWidth) * icon.nHeight;
    // Pixels are one palette index each, row by row from the top. A pixel array that is too short
    // leaves the rest of the image transparent.
    for (std::size_t i = 0; i < nPixels && i < icon.pixels.size(); ++i) {
        // A non-zero mask entry means transparent; pixels beyond the end of the mask count as
        // opaque.
        if (i < icon.mask.size() && icon.mask[i] != 0) {
            continue;
        }
        const BYTE index = icon.pixels[i];
        if (index >= icon.palette.size()) {
            continue;
        }
        const COLORREF c = icon.palette[index];
        // In an icon 32 wide, i = 70 is column 6 of row 2. qRgb sets full alpha, so the pixel
        // becomes opaque.
        image.setPixel(static_cast<int>(i % icon.nWidth), static_cast<int>(i / icon.nWidth),
                       qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    return image;
}

QKeySequence QtAccelKeySequence(const CAccelRes& accel) {
    int key = 0;
    const int vk = accel.key;
    if ((accel.fVirt & FVIRTKEY) == 0) {
        // An entry by character: the character itself.
        if (vk <= 0x20 || vk > 0x7E) {
            return QKeySequence();
        }
        // Qt's key codes for letters are those of the capitals, so 'a' (0x61) becomes 0x41, the
        // same key as 'A'; case adds no Shift.
        key = QChar(static_cast<char16_t>(vk)).toUpper().unicode();
    } else if (vk >= '0' && vk <= '9') {
        key = Qt::Key_0 + (vk - '0');
    } else if (vk >= 'A' && vk <= 'Z') {
        key = Qt::Key_A + (vk - 'A');
    } else if (vk >= 0x70 && vk <= 0x87) {  // F1 to F24
        // Both ranges run without gaps, so the offset carries over: 0x74 is 4 past F1 and gives
        // F5.
        key = Qt::Key_F1 + (vk - 0x70);
    } else {
        switch (vk) {
            case VK_BACK:
                key = Qt::Key_Backspace;
                break;
            case 0x09:
                key = Qt::Key_Tab;
                break;
            case 0x0D:
                key = Qt::Key_Return;
                break;
            case 0x1B:
                key = Qt::Key_Escape;
                break;
            case 0x20:
                key = Qt::Key_Space;
                break;
            case 0x21:
                key = Qt::Key_PageUp;
                break;
            case 0x22:
                key = Qt::Key_PageDown;
                break;
            case 0x23:
                key = Qt::Key_End;
                break;
            case 0x24:
                key = Qt::Key_Home;
                break;
            case 0x25:
                key = Qt::Key_Left;
                break;
            case 0x26:
                key = Qt::Key_Up;
                break;
            case 0x27:
                key = Qt::Key_Right;
                break;
            case 0x28:
                key = Qt::Key_Down;
                break;
            case VK_INSERT:
                key = Qt::Key_Insert;
                break;
            case VK_DELETE:
                key = Qt::Key_Delete;
                break;
            default:
                return QKeySequence();
        }
    }
    int modifiers = 0;
    if ((accel.fVirt & FSHIFT) != 0) {
        modifiers |= Qt::ShiftModifier;
    }
    if ((accel.fVirt & FCONTROL) != 0) {
        modifiers |= Qt::ControlModifier;
    }
    if ((accel.fVirt & FALT) != 0) {
        modifiers |= Qt::AltModifier;
    }
    // Modifiers use bits above the key code, so both fit in one value: 'S' with FCONTROL gives
    // Ctrl+S.
    return QKeySequence(key | modifiers);
}

QFont QtDialogFont() {
    QFont font(QStringLiteral("Sans Serif"));
    // The hint steers Qt to another sans-serif face when no family has the requested name.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QSize QtDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int nLetters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over 52 letters, rounded to the nearest pixel.
    return QSize((nLetters / 26 + 1) / 2, metrics.height());
}
