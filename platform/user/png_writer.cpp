/*
 * Turns rows of 32-bit pixels into a PNG held in memory. encodePng checks the arguments and owns
 * the libpng structures; writeImage makes the calls that can jump out, and writeBytes appends each
 * piece libpng hands over to the vector reached through Sink. A failed append is recorded in Sink
 * and raised as a libpng error, which ends in nullopt.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>

namespace dx::user {
namespace {

struct Sink {
    std::vector<BYTE>* out;
    bool failed = false;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (...) {
        sink->failed = true;
    }
    // Out of the handler first: libpng leaves by longjmp, which must not cross it.
    if (sink->failed) png_error(png, "out of memory");
}

// Nothing is buffered here, so there is nothing to flush.
void flushBytes(png_structp) {}

// libpng reports errors by longjmp to here; nothing in this frame needs destroying.
bool writeImage(png_structp png, png_infop info, const BYTE* pixels, size_t stride, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The pixels lie blue first with an unused fourth byte: the first call swaps the order and the
    // second drops that byte, so four bytes in memory become three in the file.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + stride * static_cast<size_t>(y)));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<std::vector<BYTE>> encodePng(const BYTE* pixels, size_t stride, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return std::nullopt;
    std::vector<BYTE> out;
    Sink sink{&out};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(png, &sink, writeBytes, flushBytes);
        ok = writeImage(png, info, pixels, stride, width, height);
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok || sink.failed) return std::nullopt;
    return out;
}

}  // namespace dx::user
