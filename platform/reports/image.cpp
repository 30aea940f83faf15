// Image files: reading and choosing the decoder (see image.h).
#include "platform/reports/image.h"

#include "platform/system/whole_file.h"

namespace platform {

// Chooses the decoder from the first two bytes alone. "BM" selects BMP and FF D8 selects JPEG; any
// other start, including fewer than two bytes, fails without calling either decoder.
bool decodeImage(std::string_view bytes, PixelImage& image, std::string& error) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes, image, error);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        return decodeJpeg(bytes, image, error);
    }
    error = "not a BMP or JPEG image";
    return false;
}

// Reads the whole file first, so the decoders always work on bytes held in memory.
bool loadImageFile(const std::string& path, PixelImage& image, std::string& error) {
    std::string bytes;
    switch (readWholeFile(path, bytes)) {
        case WholeFileRead::CannotOpen:
            error = "image file not found: " + path;
            return false;
        case WholeFileRead::CannotRead:
            error = "cannot read image file: " + path;
            return false;
        case WholeFileRead::Read:
            break;
    }
    if (!decodeImage(bytes, image, error)) {
        // Decoder messages do not name the file, so the path is appended here.
        error += " (" + path + ")";
        return false;
    }
    return true;
}

}  // namespace platform
