#include "platform/JpegDecoder.h"

#include <cstdio> // jpeglib.h needs FILE declared first
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

namespace qorv {

namespace {

constexpr int kScaleDenominator = 8;

// libjpeg ends every fatal error in error_exit, which must not return. It jumps back to Guarded, which turns
// the jump into a false result outside libjpeg's C frames; the caller raises from there. (An exception thrown
// through libjpeg's frames could not be relied on: the library is C, built without unwind guarantees.)
struct TErrorManager {
    jpeg_error_mgr Base; // first: libjpeg hands back a pointer to it
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void ExitWithJump(j_common_ptr info) {
    auto* manager = reinterpret_cast<TErrorManager*>(info->err);
    info->err->format_message(info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

// Warnings are about damaged data decoded anyway; nothing is printed.
void IgnoreMessage(j_common_ptr, int) {}

// Runs libjpeg calls; false when libjpeg gave up. Nothing with a destructor may live inside call: the jump
// skips every frame between the library and here.
template <typename Call> bool Guarded(TErrorManager& errors, Call&& call) {
    if (setjmp(errors.Jump)) return false;
    call();
    return true;
}

// Frees libjpeg's memory on every way out; a second destroy after one does nothing.
struct TDecompressor {
    jpeg_decompress_struct Info{};
    ~TDecompressor() { jpeg_destroy_decompress(&Info); }
};

int ScaleNumerator(const jpeg_decompress_struct& info, int boxWidth, int boxHeight) {
    if (boxWidth <= 0 || boxHeight <= 0) return kScaleDenominator;
    // The picture will be fitted into the box by the smaller of the two factors.
    const double needed =
        std::min(static_cast<double>(boxWidth) / info.image_width, static_cast<double>(boxHeight) / info.image_height);
    return std::clamp(static_cast<int>(std::ceil(needed * kScaleDenominator)), 1, kScaleDenominator);
}

std::uint8_t Scaled(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

} // namespace

bool TJpegDecoder::Recognizes(std::string_view bytes) const {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

TBitmap TJpegDecoder::Decode(std::string_view bytes, int boxWidth, int boxHeight) const {
    TErrorManager errors;
    TDecompressor decompressor;
    jpeg_decompress_struct& info = decompressor.Info;
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ExitWithJump;
    errors.Base.emit_message = IgnoreMessage;
    const auto fail = [&] { return EImageDecodeError(std::string("JPEG: ") + errors.Message); };

    if (!Guarded(errors, [&] {
            jpeg_create_decompress(&info);
            info.mem->max_memory_to_use = kMaxJpegWorkingMemory;
            jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&info, TRUE);
        }))
        throw fail();
    if (std::uint64_t{info.image_width} * info.image_height > kMaxJpegPixels)
        throw EImageDecodeError("JPEG: picture too large");

    // CMYK has no conversion to RGB in libjpeg; it is done below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.scale_num = static_cast<unsigned>(ScaleNumerator(info, boxWidth, boxHeight));
    info.scale_denom = kScaleDenominator;
    if (!Guarded(errors, [&] { jpeg_calc_output_dimensions(&info); })) throw fail();

    TBitmap bitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * (cmyk ? 4 : 3));
    JSAMPROW rowPointer = row.data();
    // Adobe's CMYK pictures are stored inverted: 255 is no ink.
    const bool inverted = info.saw_Adobe_marker;
    if (!Guarded(errors, [&] { jpeg_start_decompress(&info); })) throw fail();
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JDIMENSION read = 0;
        if (!Guarded(errors, [&] { read = jpeg_read_scanlines(&info, &rowPointer, 1); })) throw fail();
        // A source in memory never suspends; a row not given would only repeat for ever.
        if (read != 1) throw EImageDecodeError("JPEG: no further rows");
        std::uint32_t* out = bitmap.Row(y);
        const JSAMPLE* in = row.data();
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            if (cmyk) {
                // The light each ink lets through, of 255.
                const auto light = [&](int i) { return inverted ? unsigned{in[i]} : 255u - in[i]; };
                out[x] =
                    MakeArgb(0xFF, Scaled(light(0), light(3)), Scaled(light(1), light(3)), Scaled(light(2), light(3)));
                in += 4;
            } else {
                out[x] = MakeArgb(0xFF, in[0], in[1], in[2]);
                in += 3;
            }
        }
    }
    return bitmap;
}

} // namespace qorv
