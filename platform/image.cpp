// Image files: reading and choosing the decoder (see image.h).
#include "platform/image.h"

#include <cstdio>

namespace platform {

bool decodeImage(std::string_view bytes, PixelImage& image, std::string& error) {
    // The decoder is chosen by the first two bytes: "BM" selects BMP, and 0xFF 0xD8 selects JPEG.
    // Input shorter than two bytes matches neither and fails.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes, image, error);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        return decodeJpeg(bytes, image, error);
    }
    error = "not a BMP or JPEG image";
    return false;
}

bool loadImageFile(const std::string& path, PixelImage& image, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "image file not found: " + path;
        return false;
    }
    std::string bytes;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        error = "cannot read image file: " + path;
        return false;
    }
    if (!decodeImage(bytes, image, error)) {
        // The decoder's message gets the path appended, e.g. "not a BMP or JPEG image (pic.png)".
        error += " (" + path + ")";
        return false;
    }
    return true;
}

}  // namespace platform
