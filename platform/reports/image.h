// Pictures for reports: BMP and JPEG files decoded to 8-bit RGB pixels.
//
// Decoding is plain C++ (BMP) and libjpeg (JPEG), without any toolkit, so a
// report can place an image on a page that is later drawn anywhere. A file
// that is missing, of another format, cut short or otherwise damaged gives
// false and a message naming the problem; it never crashes and never
// allocates more than the file's own size could justify.
//
// BMP: Windows and OS/2 headers; 1, 4, 8, 16, 24 and 32 bits a pixel;
// uncompressed, bit fields, and the run-length forms RLE8 and RLE4; rows
// stored bottom-up or top-down. JPEG: baseline and progressive, grey,
// RGB and CMYK/YCCK (converted to RGB).
#pragma once

#include "platform/reports/page.h"

#include <string>
#include <string_view>

namespace platform {

// Images larger than this many pixels are refused (a damaged size field
// must not make a report allocate gigabytes).
inline constexpr std::uint64_t MaxImagePixels = 64u * 1024u * 1024u;

// Decodes by the leading bytes ("BM": BMP, FF D8: JPEG).
bool decodeImage(std::string_view bytes, PixelImage& image, std::string& error);
bool decodeBmp(std::string_view bytes, PixelImage& image, std::string& error);
bool decodeJpeg(std::string_view bytes, PixelImage& image, std::string& error);

// Reads and decodes an image file; a missing file gives error text naming it.
bool loadImageFile(const std::string& path, PixelImage& image, std::string& error);

}  // namespace platform
