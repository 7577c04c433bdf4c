/*
 * Turns framebuffers into PNG bytes and back through libpng, one row of 8-bit RGBA at a time. Both
 * directions share one error scheme: the handlers jump back to a setjmp in the running function,
 * which destroys the libpng structs and returns a status. Writing gathers the whole stream in a
 * vector before save_file_safely sees it. Reading decodes into a local image and moves it to the
 * caller last, so a failed read leaves the caller's framebuffer as it was.
 */
#include "PngCodec.h"

#include <SafeFile.h>

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace BPrivate {

namespace {

// Built before setjmp in ReadPng, so the input is closed on every return from there, also on the
// one after a longjmp.
struct FileCloser
{
	FILE* file;
	~FileCloser()
	{
		if (file != NULL)
			fclose(file);
	}
};

// libpng's default handlers print; a bad file is reported by the return
// value instead.
void SilentError(png_structp png, png_const_charp)
{
	// libpng requires that an error handler does not return. The 1 makes setjmp yield non-zero,
	// which selects the cleanup branch.
	png_longjmp(png, 1);
}

void SilentWarning(png_structp, png_const_charp) {}

// The io pointer is the vector given to png_set_write_fn, so that vector has to outlive the write
// struct's use.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
	std::vector<png_byte>* bytes = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
	bytes->insert(bytes->end(), data, data + length);
}

// Given NULL instead, libpng would fall back to its stdio flush and take the vector for a FILE.
void NoFlush(png_structp) {}

} // namespace

status_t WritePng(const Framebuffer& framebuffer, const char* path)
{
	if (path == NULL || framebuffer.IsEmpty())
		return B_BAD_VALUE;

	// Encoded in memory, then saved in one step: an old picture at the path
	// stays whole until the new one is complete.
	std::vector<png_byte> encoded;
	png_structp png =
	    png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, SilentError, SilentWarning);
	if (png == NULL)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == NULL) {
		png_destroy_write_struct(&png, NULL);
		return B_NO_MEMORY;
	}

	const int32 width = framebuffer.Width();
	std::vector<png_byte> row(size_t(width) * 4);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return B_IO_ERROR;
	}
	png_set_write_fn(png, &encoded, AppendBytes, NoFlush);
	png_set_IHDR(png, info, width, framebuffer.Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
	             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < framebuffer.Height(); y++) {
		const uint32* pixels = framebuffer.Row(y);
		for (int32 x = 0; x < width; x++) {
			// Unpacked channel by channel, so the byte order in the file does not depend on how a
			// uint32 holds a pixel.
			rgb_color color = UnpackColor(pixels[x]);
			row[x * 4 + 0] = color.red;
			row[x * 4 + 1] = color.green;
			row[x * 4 + 2] = color.blue;
			row[x * 4 + 3] = color.alpha;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, NULL);
	png_destroy_write_struct(&png, &info);
	// Reached only after png_write_end succeeded; a failed encoding leaves the path untouched.
	return save_file_safely(path, encoded.data(), encoded.size());
}

status_t ReadPng(const char* path, Framebuffer* framebuffer)
{
	if (path == NULL || framebuffer == NULL)
		return B_BAD_VALUE;
	FileCloser input = {fopen(path, "rb")};
	if (input.file == NULL)
		return B_FROM_POSIX_ERROR(errno);

	png_byte signature[8];
	if (fread(signature, 1, sizeof(signature), input.file) != sizeof(signature) ||
	    png_sig_cmp(signature, 0, sizeof(signature)) != 0)
		return B_BAD_DATA;

	png_structp png =
	    png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, SilentError, SilentWarning);
	if (png == NULL)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == NULL) {
		png_destroy_read_struct(&png, NULL, NULL);
		return B_NO_MEMORY;
	}

	// Declared before setjmp so that a longjmp out of libpng leaves them in
	// a defined state for the cleanup.
	std::vector<png_byte> row;
	Framebuffer image;
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, NULL);
		return B_BAD_DATA;
	}
	png_init_io(png, input.file);
	// The check above has already consumed these 8 bytes; without this call libpng would look for
	// them again and refuse the file.
	png_set_sig_bytes(png, sizeof(signature));
	// An oversized header now fails inside png_read_info, before any row memory is sized from it.
	png_set_user_limits(png, Framebuffer::kMaxDimension, Framebuffer::kMaxDimension);
	png_read_info(png, info);

	const png_uint_32 width = png_get_image_width(png, info);
	const png_uint_32 height = png_get_image_height(png, info);
	const int colorType = png_get_color_type(png, info);
	const int bitDepth = png_get_bit_depth(png, info);
	if (width == 0 || height == 0 || width > png_uint_32(Framebuffer::kMaxDimension) ||
	    height > png_uint_32(Framebuffer::kMaxDimension)) {
		png_destroy_read_struct(&png, &info, NULL);
		return B_BAD_DATA;
	}

	// Whatever the file holds becomes 8-bit RGBA.
	if (bitDepth == 16)
		png_set_strip_16(png);
	// The transformations add up to four bytes per pixel: 8-bit gray goes from 1 to 3 as RGB and
	// to 4 with the filler, while a palette with tRNS becomes RGB and takes its fourth byte from
	// the transparency.
	if (colorType == PNG_COLOR_TYPE_PALETTE)
		png_set_palette_to_rgb(png);
	if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
		png_set_expand_gray_1_2_4_to_8(png);
	if (png_get_valid(png, info, PNG_INFO_tRNS))
		png_set_tRNS_to_alpha(png);
	if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
		png_set_gray_to_rgb(png);
	if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	// Has to precede png_read_update_info. Gives 1 for a plain image and 7 for an interlaced one.
	const int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);
	// png_read_row writes this many bytes, so any other size would not fit the row buffer or the
	// loop that unpacks it.
	if (png_get_rowbytes(png, info) != size_t(width) * 4) {
		png_destroy_read_struct(&png, &info, NULL);
		return B_BAD_DATA;
	}

	image.Resize(int32(width), int32(height));
	row.resize(size_t(width) * 4);
	for (int pass = 0; pass < passes; pass++) {
		for (png_uint_32 y = 0; y < height; y++) {
			uint32* pixels = image.Row(int32(y));
			// Later interlace passes refine the rows read so far.
			for (png_uint_32 x = 0; pass > 0 && x < width; x++) {
				// In a later pass libpng overwrites just that pass's pixels and keeps the rest of
				// the buffer, which still holds the row handled before this one. Loading the row's
				// own pixels first preserves them. Pass 0 can do without, as whatever it leaves in
				// the gaps is overwritten later.
				rgb_color color = UnpackColor(pixels[x]);
				row[x * 4 + 0] = color.red;
				row[x * 4 + 1] = color.green;
				row[x * 4 + 2] = color.blue;
				row[x * 4 + 3] = color.alpha;
			}
			png_read_row(png, row.data(), NULL);
			for (png_uint_32 x = 0; x < width; x++) {
				pixels[x] = PackColor(
				    make_color(row[x * 4 + 0], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]));
			}
		}
	}
	// An error in the chunks after the pixels still fails the whole read, since the image has not
	// been handed over yet.
	png_read_end(png, NULL);
	png_destroy_read_struct(&png, &info, NULL);
	*framebuffer = std::move(image);
	return B_OK;
}

} // namespace BPrivate
