// JPEG decoding to 8-bit RGB through libjpeg (see image.h).
//
// libjpeg reports a fatal error by calling error_exit, which must not return;
// ours long-jumps back to decodeJpeg. Only libjpeg's own C frames lie between
// the setjmp and the longjmp, so no C++ destructor is skipped; the objects
// that live across the jump are declared before setjmp and not changed in a
// way the jump could lose (the pixel buffer is sized once, after the header).
#include "platform/reports/image.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
    auto* em = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, em->message);
    std::longjmp(em->jump, 1);
}

// Warnings (corrupt data that libjpeg can go on with) are not printed.
extern "C" void jpegOutputMessage(j_common_ptr) {}

}  // namespace

bool decodeJpeg(std::string_view bytes, PixelImage& image, std::string& error) {
    jpeg_decompress_struct cinfo;
    ErrorManager em;
    em.message[0] = '\0';
    cinfo.err = jpeg_std_error(&em.pub);
    em.pub.error_exit = jpegErrorExit;
    em.pub.output_message = jpegOutputMessage;
    PixelImage img;
    std::vector<std::uint8_t> line;
    JSAMPROW row[1];

    if (setjmp(em.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("damaged JPEG image: ") + em.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height > MaxImagePixels) {
        jpeg_destroy_decompress(&cinfo);
        error = "damaged JPEG image: too large";
        return false;
    }
    jpeg_start_decompress(&cinfo);
    img.width = cinfo.output_width;
    img.height = cinfo.output_height;
    img.rgb.assign(static_cast<std::size_t>(img.width) * img.height * 3, 0);
    line.assign(static_cast<std::size_t>(img.width) * cinfo.output_components, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::size_t y = cinfo.output_scanline;
        row[0] = line.data();
        jpeg_read_scanlines(&cinfo, row, 1);
        std::uint8_t* out = img.rgb.data() + y * img.width * 3;
        if (cmyk) {
            // Adobe writes CMYK JPEGs inverted: each stored value is 255 - ink.
            for (std::size_t x = 0; x < img.width; ++x) {
                const std::uint8_t* p = &line[x * 4];
                out[3 * x] = static_cast<std::uint8_t>(p[0] * p[3] / 255);
                out[3 * x + 1] = static_cast<std::uint8_t>(p[1] * p[3] / 255);
                out[3 * x + 2] = static_cast<std::uint8_t>(p[2] * p[3] / 255);
            }
        } else {
            std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(img.width * 3), out);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    image = std::move(img);
    return true;
}

}  // namespace platform
