// A PNG writer for the tool's pictures, quicker than the toolkit's: a palette image when
// the picture has at most 256 colours (a maze with its antialiased edges has about a
// hundred), otherwise 8-bit RGB; rows unfiltered and compressed at a low level, which
// suits pictures of long flat runs. The file decodes to exactly the pixels of the image.
#pragma once

#include <string>

class QImage;
class QIODevice;

// Writes image as a whole PNG file through pDevice, which must be open for writing.
// nDpi > 0 records that many dots per inch in the file; 0 records no resolution. The
// image is meant to be opaque, Format_RGB32; any other format is converted to it first,
// so alpha is dropped. Returns false, with the reason in *pError (when pError is not
// null), when the image is empty, memory runs out, or the device takes fewer bytes than
// it is given; what the device has taken by then is not undone.
bool WritePng(const QImage& image, int nDpi, QIODevice* pDevice, std::string* pError);
